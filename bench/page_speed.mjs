// The page against native quarn on a generated card file: the time from the click on a download
// to the finished file, beside quarn writing the same export to /dev/null; while the page
// converts, how late a 10 ms timer on the page's main thread runs, and the progress it shows.
//
//   node bench/page_speed.mjs [--size=16M] [--runs=5]
//
// Needs the page (cmake --workflow --preset web), the default build (quarn, qdmgen) and the
// test packages (npm ci in web/tests); prints a Markdown table.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {launchChromium} from '../web/tests/browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const options = Object.fromEntries(process.argv.slice(2).map((arg) => arg.replace(/^--/, '').split('=')));
const size = options.size ?? '16M';
const runs = Number(options.runs ?? 5);
const quarn = path.join(root, 'build/default/export/quarn');
const qdmgen = path.join(root, 'build/default/tools/qdmgen');
const pageUrl = pathToFileURL(path.join(root, 'build/web/web/quarn.html')).href;
const formats = [
  {label: 'CSV', format: 'csv', suffix: '.csv'},
  {label: 'JSON', format: 'json', suffix: '.json'},
  {label: 'vCard 3.0 (contacts)', format: 'vcard', suffix: '.vcf'},
];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function nativeMilliseconds(format, file) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const start = process.hrtime.bigint();
    const result = spawnSync(quarn, ['cards', `--format=${format}`, '--output=/dev/null', file]);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (result.status !== 0) throw new Error(`quarn ${format}: status ${result.status}`);
  }
  return median(times);
}

// Watches the main thread from inside the page: the lateness of a 10 ms timer and the values
// the file's progress bar takes.
function watchMainThread() {
  const watch = {lateness: 0, progress: new Set()};
  let last = performance.now();
  watch.timer = setInterval(() => {
    const now = performance.now();
    watch.lateness = Math.max(watch.lateness, now - last - 10);
    last = now;
    const bar = document.querySelector('article progress');
    if (bar && !bar.hidden && bar.hasAttribute('value')) watch.progress.add(bar.value);
  }, 10);
  window.quarnWatch = watch;
}

async function pageMilliseconds(page, format) {
  const times = [];
  let lateness = 0;
  let progressSteps = 0;
  const button = page.getByRole('button', {name: new RegExp(`: MEISHI\\${format.suffix}$`)});
  for (let i = 0; i < runs; ++i) {
    await page.evaluate(watchMainThread);
    const start = Date.now();
    const [download] = await Promise.all([page.waitForEvent('download'), button.click()]);
    await download.path();
    times.push(Date.now() - start);
    const watch = await page.evaluate(() => {
      clearInterval(window.quarnWatch.timer);
      return {lateness: window.quarnWatch.lateness, steps: window.quarnWatch.progress.size};
    });
    lateness = Math.max(lateness, watch.lateness);
    progressSteps = Math.max(progressSteps, watch.steps);
    await download.delete();
  }
  return {milliseconds: median(times), lateness, progressSteps};
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-page-bench-'));
const file = path.join(work, 'MEISHI.QDM');
spawnSync(qdmgen, ['card', size, '1', file]);
const browser = await launchChromium();
try {
  const page = await browser.newPage({locale: 'en-US'});
  await page.goto(pageUrl);
  for (const format of formats) {
    await page.getByRole('checkbox', {name: format.label, exact: true}).setChecked(true);
  }
  const loadStart = Date.now();
  await page.setInputFiles('#files', file);
  await page.locator('article dl.facts').waitFor({timeout: 600000});
  const loaded = Date.now() - loadStart;
  console.log(`| ${size} card file | native quarn (ms) | page (ms) | page / native | main thread late at most (ms) | progress steps shown |`);
  console.log('|---|---:|---:|---:|---:|---:|');
  for (const format of formats) {
    const native = nativeMilliseconds(format.format, file);
    const inPage = await pageMilliseconds(page, format);
    console.log(`| ${format.format} | ${native.toFixed(0)} | ${inPage.milliseconds} | ` +
        `${(inPage.milliseconds / native).toFixed(1)} | ${inPage.lateness.toFixed(0)} | ` +
        `${inPage.progressSteps} |`);
  }
  console.log(`\nAdding the file (read, its type found, the preview export): ${loaded} ms`);
} finally {
  await browser.close();
  fs.rmSync(work, {recursive: true, force: true});
}
