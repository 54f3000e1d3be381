// The page quarn.html in the system's Chromium: opened from disk, given the samples and
// generated files, its previews read and its downloads compared byte for byte with native quarn.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {launchChromium} from './browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const pagePath = process.env.QUARN_PAGE ?? path.join(root, 'build/web/web/quarn.html');
const quarn = process.env.QUARN ?? path.join(root, 'build/default/export/quarn');
const qdmgen = process.env.QDMGEN ?? path.join(root, 'build/default/tools/qdmgen');
const screenshots = process.env.QUARN_SCREENSHOTS ?? path.join(root, 'build/web/screenshots');
const pageUrl = pathToFileURL(pagePath).href;

function run(program, args) {
  const result = spawnSync(program, args, {maxBuffer: 1 << 30});
  if (result.error) throw result.error;
  return result;
}

// What native quarn writes for the same command.
function nativeExport(kind, {format, encoding = '', layout = ''}, file) {
  const args = [kind, `--format=${format}`];
  if (encoding) args.push(`--encoding=${encoding}`);
  if (layout) args.push(`--layout=${layout}`);
  return run(quarn, [...args, file]);
}

// The files given to the page: the samples, a generated card file of some MiB, a card file cut
// short, and a file that is none of the formats.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-page-'));
const samples = path.join(root, 'samples');
const inputs = {
  cards: path.join(samples, 'MEISHI.QDM'),
  directory: path.join(samples, 'FILENAME.QDM'),
  addresses: path.join(samples, 'ADDRESS.QDM'),
  large: path.join(work, 'LARGE.QDM'),
  damaged: path.join(work, 'DAMAGED.QDM'),
  unknown: path.join(work, 'UNKNOWN.QDM'),
  other: path.join(work, 'notes.txt'),
  photo: path.join(work, 'photo.png'),
};
const kinds = {cards: 'cards', directory: 'directory', addresses: 'addresses', large: 'cards',
  damaged: 'cards', unknown: 'cards'};

// Each format the page offers: its checkbox label, quarn's format, the download's suffix.
const formats = [
  {label: 'CSV', format: 'csv', suffix: '.csv', encoded: true},
  {label: 'TSV (tab-separated)', format: 'tsv', suffix: '.tsv', encoded: true},
  {label: 'CSV for Google Contacts', format: 'csv', layout: 'google', suffix: '.google.csv',
    encoded: true, contacts: true},
  {label: 'CSV for New Year\'s card address programs', format: 'csv', layout: 'atena',
    suffix: '.atena.csv', encoded: true, contacts: true},
  {label: 'CSV for Outlook', format: 'csv', layout: 'outlook', suffix: '.outlook.csv',
    encoded: true, contacts: true},
  {label: 'JSON', format: 'json', suffix: '.json'},
  {label: 'vCard 3.0 (contacts)', format: 'vcard', suffix: '.vcf', contacts: true},
  {label: 'vCard 4.0 (contacts)', format: 'vcard4', suffix: '.v4.vcf', contacts: true},
];
const encodings = ['utf-8', 'utf-8-bom', 'cp932'];

let browser;
const requests = [];

before(async () => {
  fs.mkdirSync(screenshots, {recursive: true});
  assert.equal(run(qdmgen, ['card', '3M', '7', inputs.large]).status, 0);
  fs.writeFileSync(inputs.damaged, fs.readFileSync(inputs.cards).subarray(0, 300));
  // A card header, one record of 20 name readings ("AB") and 12 items of a type that cards do
  // not have, the end record: more anomalies of each kind than quarn lists.
  const items = Buffer.from([...Array(20).fill([6, 0, 0x11, 0, 0x41, 0x42]).flat(),
    ...Array(12).fill([4, 0, 0x2f, 0]).flat()]);
  fs.writeFileSync(inputs.unknown, Buffer.concat([Buffer.alloc(62),
    Buffer.from([items.length + 2, 0]), items, Buffer.from([0, 0])]));
  fs.writeFileSync(inputs.other, 'Shopping list\nmilk\nbread\n');
  fs.writeFileSync(inputs.photo, Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex'));
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  fs.rmSync(work, {recursive: true, force: true});
});

async function openPage(locale = 'en-US', viewport = {width: 1280, height: 900}, url = pageUrl) {
  const context = await browser.newContext({locale, viewport, acceptDownloads: true});
  context.on('request', (request) => requests.push(request.url()));
  // Every save the page makes, as the link it clicks: the test reads the saved Blob itself.
  await context.addInitScript(() => {
    const blobs = new Map();
    const createObjectURL = URL.createObjectURL;
    URL.createObjectURL = (object) => {
      const url = createObjectURL(object);
      blobs.set(url, object);
      return url;
    };
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (this.download) window.quarnSaved = {name: this.download, blob: blobs.get(this.href)};
      return click.call(this);
    };
  });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  await page.goto(url);
  return {page, problems};
}

// Drops files on the drop zone as a file manager would: a drop event carrying them.
async function drop(page, files) {
  const payload = files.map((file) => ({name: path.basename(file),
    data: fs.readFileSync(file).toString('base64')}));
  const transfer = await page.evaluateHandle((files) => {
    const transfer = new DataTransfer();
    for (const file of files) {
      const bytes = Uint8Array.from(atob(file.data), (c) => c.charCodeAt(0));
      transfer.items.add(new File([bytes], file.name));
    }
    return transfer;
  }, payload);
  await page.dispatchEvent('#drop', 'drop', {dataTransfer: transfer});
}

function fileView(page, name) {
  return page.locator(`article[data-file="${name}"]`);
}

async function waitForFiles(page, names) {
  for (const name of names) await fileView(page, name).locator('dl.facts').waitFor();
}

async function facts(page, name) {
  const view = fileView(page, name);
  const result = {};
  for (const item of await view.locator('dl.facts > div').all()) {
    result[await item.locator('dt').textContent()] = await item.locator('dd').textContent();
  }
  return result;
}

// The name and bytes of what `trigger` makes the page save. They are read from the Blob the page
// links to, since Chromium may hold back a download that follows others without a click of its
// own, when the conversion ends after the click's activation has lapsed.
async function downloadBytes(page, trigger) {
  await page.evaluate(() => { window.quarnSaved = null; });
  await trigger();
  await page.waitForFunction(() => window.quarnSaved !== null, null, {timeout: 120000});
  const saved = await page.evaluate(async () => {
    const {name, blob} = window.quarnSaved;
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return {name, base64: btoa(binary)};
  });
  return {name: saved.name, bytes: Buffer.from(saved.base64, 'base64')};
}

async function chooseFormats(page, chosen) {
  for (const format of formats) {
    await page.getByRole('checkbox', {name: format.label, exact: true})
        .setChecked(chosen.includes(format));
  }
}

function names(keys) {
  return keys.map((key) => path.basename(inputs[key]));
}

describe('the page opened from disk', () => {
  let page;
  let problems;
  before(async () => {
    ({page, problems} = await openPage());
    await page.screenshot({path: path.join(screenshots, 'start.png')});
    await drop(page, Object.values(inputs));
    await waitForFiles(page, names(Object.keys(inputs)));
    await page.screenshot({path: path.join(screenshots, 'files.png'), fullPage: true});
  });

  test('identifies each file with its kind, record count and state', async () => {
    const expected = {
      cards: {Kind: 'Business cards', State: 'Intact'},
      directory: {Kind: 'Document list', State: 'Intact'},
      addresses: {Kind: 'Address book', State: 'Intact'},
      large: {Kind: 'Business cards', State: 'Intact'},
      damaged: {Kind: 'Business cards', State: 'Damaged: partly readable'},
      unknown: {Kind: 'Business cards', State: 'Damaged: partly readable'},
      other: {Kind: '—', State: 'Not a file of the device'},
      photo: {Kind: '—', State: 'Not a file of the device'},
    };
    for (const [key, want] of Object.entries(expected)) {
      if (kinds[key]) {
        const native = run(quarn, [kinds[key], '--format=jsonl', inputs[key]]);
        const count = native.stdout.toString().split('\n').filter(Boolean).length;
        want.Records = count.toLocaleString('en');
      }
      const got = await facts(page, path.basename(inputs[key]));
      for (const [fact, value] of Object.entries(want)) assert.equal(got[fact], value, `${key} ${fact}`);
    }
    assert.equal((await facts(page, 'MEISHI.QDM')).Records, '3');
    assert.equal(await fileView(page, 'notes.txt').getByRole('button', {name: /^Download/}).count(), 0);
  });

  test('previews cards and addresses with their readings, the directory with masked passwords',
    async () => {
      const cards = fileView(page, 'MEISHI.QDM').getByRole('region', {name: 'Preview of MEISHI.QDM'});
      assert.deepEqual(await cards.locator('tbody tr').first().locator('td').evaluateAll(
        (cells) => cells.slice(0, 4).map((cell) => cell.textContent)),
      ['ｶﾌﾞｼｷｶﾞｲｼｬ ﾔﾏﾄｼｮｳｼﾞ', 'ﾔﾏﾀﾞ ﾀﾛｳ', '株式会社大和商事', '山田　太郎']);
      const addresses = fileView(page, 'ADDRESS.QDM');
      assert.match(await addresses.locator('tbody').textContent(), /やまだ　たろう/);
      const directory = await fileView(page, 'FILENAME.QDM').locator('tbody').textContent();
      assert.match(directory, /＊＊＊/);
      for (const password of ['ひみつ', 'abc12', 'pass']) assert.ok(!directory.includes(password));
      const large = fileView(page, 'LARGE.QDM').locator('caption');
      assert.match(await large.textContent(), /^The first 100 of [\d,]+ records$/);
    });

  test('tells where a damaged file is damaged, at the offsets quarn reports', async () => {
    for (const [key, words, total] of [['damaged', /The file ends too early here/, 1],
      ['unknown', /The same field appears twice/, 42]]) {
      const native = nativeExport('cards', {format: 'csv'}, inputs[key]);
      assert.equal(native.status, 2);
      const offsets = [...native.stderr.toString().matchAll(/: offset (\d+): /g)]
        .map((match) => `At byte ${Number(match[1]).toLocaleString('en')}`);
      const view = fileView(page, path.basename(inputs[key]));
      const warnings = view.locator('.warnings li');
      assert.deepEqual(await warnings.locator('strong').allTextContents(), offsets, key);
      assert.match(await warnings.first().textContent(), words);
      const places = total === 1 ? 'One place needs' : `${total} places need`;
      const region = await view.getByRole('region', {name: 'Warnings'}).textContent();
      assert.match(region, new RegExp(places), key);
      if (offsets.length < total) assert.ok(region.includes(`listed: ${offsets.length} of ${total}.`));
    }
    await fileView(page, 'DAMAGED.QDM').screenshot({path: path.join(screenshots, 'damaged.png')});
  });

  test('downloads every format of every file with the bytes of native quarn', async () => {
    await chooseFormats(page, formats);
    for (const encoding of encodings) {
      await page.getByLabel('Character encoding of CSV and TSV').selectOption(encoding);
      for (const key of Object.keys(kinds)) {
        const view = fileView(page, path.basename(inputs[key]));
        for (const format of formats) {
          if (!format.encoded && encoding !== 'utf-8') continue;
          if (format.contacts && kinds[key] === 'directory') continue;
          const stem = path.basename(inputs[key], '.QDM');
          const {name, bytes} = await downloadBytes(page,
            () => view.getByRole('button', {name: new RegExp(`: ${stem}\\${format.suffix}$`)}).click());
          assert.equal(name, stem + format.suffix);
          const native = nativeExport(kinds[key],
            {format: format.format, encoding: format.encoded ? encoding : '', layout: format.layout},
            inputs[key]);
          assert.ok(bytes.equals(native.stdout), `${key} ${format.format} ${encoding}`);
        }
      }
    }
    assert.equal(await fileView(page, 'FILENAME.QDM').getByRole('button', {name: /vCard/}).count(), 0);
  });

  test('downloads all the chosen exports as one ZIP that unzip tools read', async () => {
    const chosen = formats.filter((format) => ['csv', 'atena', 'vcard'].includes(format.layout ?? format.format));
    await chooseFormats(page, chosen);
    await page.getByLabel('Character encoding of CSV and TSV').selectOption('cp932');
    const {name, bytes} = await downloadBytes(page,
      () => page.getByRole('button', {name: 'Download everything as one ZIP file'}).click());
    assert.equal(name, 'quarn.zip');
    const archive = path.join(work, 'quarn.zip');
    fs.writeFileSync(archive, bytes);
    const listing = run('python3', ['-c', `
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps({i.filename: z.read(i).hex() for i in z.infolist()}))`, archive]);
    assert.equal(listing.status, 0, listing.stderr.toString());
    const entries = JSON.parse(listing.stdout);
    const expected = {};
    for (const key of Object.keys(kinds)) {
      for (const format of chosen) {
        if (format.contacts && kinds[key] === 'directory') continue;
        const options = {format: format.format, layout: format.layout,
          encoding: format.encoded ? 'cp932' : ''};
        expected[path.basename(inputs[key], '.QDM') + format.suffix] =
            nativeExport(kinds[key], options, inputs[key]).stdout;
      }
    }
    assert.deepEqual(Object.keys(entries).sort(), Object.keys(expected).sort());
    for (const [entry, native] of Object.entries(expected)) {
      assert.equal(entries[entry], native.toString('hex'), entry);
    }
  });

  test('shows what identify and inspect print', async () => {
    for (const [op, heading] of [['identify', 'What quarn found'],
      ['inspect', 'The structure, with byte offsets (for experts)']]) {
      for (const key of ['cards', 'damaged', 'other']) {
        const details = fileView(page, path.basename(inputs[key])).locator(`details[data-op="${op}"]`);
        await details.getByText(heading).click();
        const native = run(quarn, [op, inputs[key]]);
        const printed = native.stdout.toString() +
            native.stderr.toString().replaceAll(inputs[key], path.basename(inputs[key]));
        await details.locator('pre').filter({hasText: /./}).waitFor();
        assert.equal(await details.locator('pre').textContent(), printed, `${op} ${key}`);
      }
    }
  });

  test('removes a file from the list', async () => {
    await page.getByRole('button', {name: 'Remove notes.txt from the list'}).click();
    assert.equal(await fileView(page, 'notes.txt').count(), 0);
  });

  test('switches to Japanese and back', async () => {
    await page.getByRole('button', {name: '日本語'}).click();
    assert.equal(await page.locator('html').getAttribute('lang'), 'ja');
    assert.equal(await page.getByRole('button', {name: '日本語'}).getAttribute('aria-pressed'),
      'true');
    assert.equal((await facts(page, 'MEISHI.QDM'))['種類'], '名刺');
    assert.match(await fileView(page, 'DAMAGED.QDM').locator('.warnings li').first().textContent(),
      /ファイルがここで途切れています/);
    await page.screenshot({path: path.join(screenshots, 'japanese.png'), fullPage: true});
    await page.getByRole('button', {name: 'English'}).click();
    assert.equal(await page.locator('html').getAttribute('lang'), 'en');
    assert.equal((await facts(page, 'MEISHI.QDM')).Kind, 'Business cards');
  });

  test('showed no error', () => assert.deepEqual(problems, []));
});

describe('the page for each reader', () => {
  test('follows the browser\'s language', async () => {
    for (const [locale, lang, title] of [['ja-JP', 'ja', /ファイルを開く/], ['en-GB', 'en', /open the files/],
      ['fr-FR', 'en', /open the files/]]) {
      const {page} = await openPage(locale);
      assert.equal(await page.locator('html').getAttribute('lang'), lang, locale);
      assert.match(await page.locator('h1').textContent(), title, locale);
      await page.context().close();
    }
  });

  test('lists the damage of a file under a Japanese browser as under any other', async () => {
    // The page reads quarn's messages for the offsets and the count, whatever its language.
    const {page} = await openPage('ja-JP');
    await drop(page, [inputs.unknown]);
    await waitForFiles(page, names(['unknown']));
    const native = nativeExport('cards', {format: 'csv'}, inputs.unknown);
    const offsets = [...native.stderr.toString().matchAll(/: offset (\d+): /g)];
    const view = fileView(page, path.basename(inputs.unknown));
    assert.equal(await view.locator('.warnings li').count(), offsets.length);
    assert.match(await view.textContent(), /42 か所のうち/);
    await page.context().close();
  });

  test('takes a whole folder, each file named by its path in it', async () => {
    const folder = path.join(work, 'device');
    fs.mkdirSync(path.join(folder, 'backup'), {recursive: true});
    fs.copyFileSync(inputs.cards, path.join(folder, 'MEISHI.QDM'));
    fs.copyFileSync(inputs.addresses, path.join(folder, 'backup', 'ADDRESS.QDM'));
    const {page} = await openPage();
    await page.setInputFiles('#folder', folder);
    await waitForFiles(page, ['device/MEISHI.QDM', 'device/backup/ADDRESS.QDM']);
    assert.equal((await facts(page, 'device/backup/ADDRESS.QDM')).Kind, 'Address book');
    await page.context().close();
  });

  test('merges cards and addresses into the contacts native convert --merge writes', async () => {
    const {page, problems} = await openPage();
    await drop(page, [inputs.cards, inputs.addresses]);
    await waitForFiles(page, names(['cards', 'addresses']));
    const out = path.join(work, 'merged');
    const native = spawnSync(quarn, ['convert', '--merge', '--format=vcard', `--output=${out}`,
      '--', ...names(['cards', 'addresses'])], {cwd: samples});
    assert.equal(native.status, 0, native.stderr.toString());
    await page.getByRole('checkbox', {name: /^One vCard of all/}).setChecked(true);
    assert.equal(await fileView(page, 'MEISHI.QDM').getByRole('button', {name: /vCard/}).count(), 0);
    for (const output of ['contacts.vcf', 'merged.csv']) {
      const {name, bytes} = await downloadBytes(page, () =>
        page.locator('#merged-downloads').getByRole('button', {name: new RegExp(`: ${output}$`)})
            .click());
      assert.equal(name, output);
      assert.ok(bytes.equals(fs.readFileSync(path.join(out, output))), output);
    }
    await page.getByRole('checkbox', {name: /^One vCard of all/}).setChecked(false);
    assert.equal(await page.locator('#merged-downloads button').count(), 0);
    assert.equal(await fileView(page, 'MEISHI.QDM').getByRole('button', {name: /vCard/}).count(), 1);
    assert.deepEqual(problems, []);
    await page.context().close();
  });

  test('is usable by keyboard', async () => {
    const {page} = await openPage();
    const chooser = page.waitForEvent('filechooser');
    const order = [];
    for (let i = 0; i < 3; ++i) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id || document.activeElement.textContent));
    }
    assert.deepEqual(order, ['日本語', 'English', 'drop']);
    await page.keyboard.press('Enter');
    const dialog = await chooser;
    assert.ok(dialog.isMultiple());
    await dialog.setFiles([inputs.cards]);
    await waitForFiles(page, ['MEISHI.QDM']);
    await page.context().close();
  });

  test('names every control and region for screen readers, in both languages', async () => {
    const {page} = await openPage();
    await drop(page, [inputs.cards, inputs.damaged]);
    await waitForFiles(page, ['MEISHI.QDM', 'DAMAGED.QDM']);
    await page.locator('progress#zip-progress').evaluate((bar) => (bar.hidden = false));
    const client = await page.context().newCDPSession(page);
    for (const language of ['English', '日本語']) {
      await page.getByRole('button', {name: language, exact: true}).click();
      const {nodes} = await client.send('Accessibility.getFullAXTree');
      const controls = nodes.filter((node) => !node.ignored &&
          ['button', 'checkbox', 'combobox', 'progressbar', 'region', 'table', 'DisclosureTriangle']
            .includes(node.role?.value));
      assert.ok(controls.length > 15, language);
      const unnamed = controls.filter((node) => !node.name?.value?.trim()).map((node) => node.role.value);
      assert.deepEqual(unnamed, [], language);
    }
    await page.context().close();
  });

  test('says of each file, as it is read, whether there is anything to convert', async () => {
    for (const [locale, ready, nothing] of [
      ['en-US', 'MEISHI.QDM is ready.',
        'photo.png is not a file of the device: there is nothing to convert.'],
      ['ja-JP', 'MEISHI.QDM の準備ができました。',
        'photo.png は装置のファイルではないため、変換するものがありません。']]) {
      const {page} = await openPage(locale);
      for (const [file, said] of [[inputs.cards, ready], [inputs.photo, nothing]]) {
        await drop(page, [file]);
        await waitForFiles(page, [path.basename(file)]);
        assert.equal(await page.locator('#status').textContent(), said, locale);
      }
      await page.context().close();
    }
  });

  // A phone's width: nothing scrolls sideways, the encoding menu fits, and each format's
  // checkbox stands on the first line of its label, just before it.
  test('fits a phone at 320, 360 and 390 px in both languages', async () => {
    for (const width of [320, 360, 390]) {
      for (const locale of ['en-US', 'ja-JP']) {
        const {page} = await openPage(locale, {width, height: 800});
        await drop(page, [inputs.cards, inputs.damaged, inputs.photo]);
        await waitForFiles(page, ['MEISHI.QDM', 'DAMAGED.QDM', 'photo.png']);
        const layout = await page.evaluate(() => {
          const select = document.getElementById('encoding').getBoundingClientRect();
          const apart = [...document.querySelectorAll('#formats input, #merge')].filter((box) => {
            const label = document.querySelector(`label[for="${box.id}"]`).getClientRects()[0];
            const at = box.getBoundingClientRect();
            const middle = (at.top + at.bottom) / 2;
            return middle < label.top || middle > label.bottom || label.left < at.right ||
                label.left - at.right > 16 || label.right > innerWidth;
          });
          return {page: document.documentElement.scrollWidth, window: innerWidth,
            select: select.right, apart: apart.map((box) => box.id)};
        });
        const where = `${locale} at ${width} px`;
        assert.ok(layout.page <= layout.window, `${where}: the page is ${layout.page} px wide`);
        assert.ok(layout.select <= layout.window, `${where}: the menu ends at ${layout.select} px`);
        assert.deepEqual(layout.apart, [], where);
        await page.screenshot({path: path.join(screenshots, `phone-${width}-${locale}.png`),
          fullPage: true});
        await page.context().close();
      }
    }
  });

  test('stays whole at 200 % zoom: nothing wider than the window', async () => {
    const {page} = await openPage('en-US', {width: 640, height: 450});
    await drop(page, [inputs.cards, inputs.damaged]);
    await waitForFiles(page, ['MEISHI.QDM', 'DAMAGED.QDM']);
    const widths = await page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
    assert.ok(widths[0] <= widths[1], `page ${widths[0]} px wide in a ${widths[1]} px window`);
    await page.screenshot({path: path.join(screenshots, 'zoom-200.png')});
    await page.context().close();
  });
});

describe('the page served over HTTP', () => {
  let server;
  let address;
  before(async () => {
    const html = fs.readFileSync(pagePath);
    server = http.createServer((request, response) => {
      response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
      response.end(html);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    address = `http://127.0.0.1:${server.address().port}/quarn.html`;
  });
  after(() => server.close());

  // As it opens: CSV with a byte order mark, as quarn convert writes it, for Excel.
  test('converts as it does from disk, with convert\'s defaults', async () => {
    const {page, problems} = await openPage('en-US', undefined, address);
    await drop(page, [inputs.addresses]);
    await waitForFiles(page, ['ADDRESS.QDM']);
    const {bytes} = await downloadBytes(page,
      () => page.getByRole('button', {name: /^Download vCard 3\.0/}).click());
    assert.ok(bytes.equals(nativeExport('addresses', {format: 'vcard'}, inputs.addresses).stdout));
    const csv = await downloadBytes(page,
      () => page.getByRole('button', {name: /: ADDRESS\.csv$/}).click());
    const convert = path.join(work, 'convert');
    assert.equal(run(quarn, ['convert', '-f', 'csv', '-o', convert, inputs.addresses]).status, 0);
    assert.ok(csv.bytes.equals(fs.readFileSync(path.join(convert, 'ADDRESS.csv'))));
    assert.ok(csv.bytes.subarray(0, 3).equals(Buffer.from([0xef, 0xbb, 0xbf])));
    assert.deepEqual(problems, []);
    await page.context().close();
  });
});

describe('privacy', () => {
  test('the page made no request but for itself and its own worker', () => {
    assert.ok(requests.length > 0);
    const foreign = requests.filter((url) => !url.startsWith('blob:') && url !== pageUrl &&
        !/^http:\/\/127\.0\.0\.1:\d+\/quarn\.html$/.test(url));
    assert.deepEqual(foreign, []);
  });
});
