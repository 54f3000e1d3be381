// The page: takes the user's files, hands them to the worker (quarn compiled to WebAssembly),
// shows what quarn found and offers quarn's exports for download. It converts nothing itself.
'use strict';

const kTexts = {
  en: {
    title: 'quarn: open the files of a QDM word processor',
    intro: 'Drop the files copied off the device (FILENAME.QDM, the business cards, the address ' +
        'book) or a whole folder. The page shows what each file holds and turns it into files ' +
        'that today\'s programs open: vCard for contacts, CSV for spreadsheets, JSON.',
    private: 'Your files stay on this computer: the page works without a network connection and ' +
        'sends nothing anywhere.',
    language: 'Language',
    chooseHeading: '1. Choose the files',
    dropHere: 'Drop files or a folder here',
    dropHint: 'or press Enter here to choose files',
    chooseFiles: 'Choose files…',
    chooseFolder: 'Choose a folder…',
    formatsHeading: '2. Choose what to make',
    formatsLegend: 'Formats to download',
    encodingLabel: 'Character encoding of CSV and TSV: ',
    utf8: 'UTF-8 without BOM (scripts and other programs)',
    utf8Bom: 'UTF-8 with BOM (Excel and most programs)',
    cp932: 'Shift-JIS (older Japanese programs)',
    mergeLabel: 'One vCard of all the business cards and address books: a person found in ' +
        'several files only once',
    mergedList: 'List of the joined contacts (to check)',
    downloadZip: 'Download everything as one ZIP file',
    zipProgress: 'Making the ZIP file',
    resultsHeading: '3. Your files',
    footer: 'Converted on this computer by',
    csv: 'CSV',
    tsv: 'TSV (tab-separated)',
    google: 'CSV for Google Contacts',
    atena: 'CSV for New Year\'s card address programs',
    outlook: 'CSV for Outlook',
    json: 'JSON',
    vcard3: 'vCard 3.0 (contacts)',
    vcard4: 'vCard 4.0 (contacts)',
    kindLabel: 'Kind',
    recordsLabel: 'Records',
    sizeLabel: 'Size',
    stateLabel: 'State',
    directory: 'Document list',
    cards: 'Business cards',
    addresses: 'Address book',
    notQdm: 'Not a file of the device',
    notQdmExplained: 'This file is none of the three kinds (document list, business cards, ' +
        'address book), so there is nothing to convert.',
    intact: 'Intact',
    damaged: 'Damaged: partly readable',
    damagedExplained: (count) => `This file is damaged. quarn read what it could; the ` +
        `records before the damage are all here, what lies after it may be missing. ` +
        `${count === 1 ? 'One place needs' : `${count} places need`} attention:`,
    failed: 'Could not be read',
    unreadableExplained: 'The browser could not read this file, or it is too large for the ' +
        'memory the browser gives the page.',
    reading: (name) => `Reading ${name}`,
    converting: (name) => `Converting ${name}`,
    bytes: (n) => `${n.toLocaleString('en')} bytes`,
    atByte: (n) => `At byte ${n.toLocaleString('en')}`,
    warningsHeading: 'Warnings',
    moreWarnings: (shown, total) => `The first few of each kind are listed: ${shown} of ${total}.`,
    previewLabel: (name) => `Preview of ${name}`,
    previewCaption: (shown, total) => shown === total ? `All ${total} records` :
        `The first ${shown} of ${total} records`,
    noRecords: 'No records.',
    download: (format, name) => `Download ${format}: ${name}`,
    identifyHeading: 'What quarn found',
    inspectHeading: 'The structure, with byte offsets (for experts)',
    inspectCut: 'Only the beginning is shown.',
    added: (n) => n === 1 ? 'One file added.' : `${n} files added.`,
    ready: (name) => `${name} is ready.`,
    notQdmStatus: (name) => `${name} is not a file of the device: there is nothing to convert.`,
    failedStatus: (name) => `${name} could not be read.`,
    downloaded: (name) => `${name} downloaded.`,
    remove: (name) => `Remove ${name} from the list`,
    removed: (name) => `${name} removed.`,
    zipping: (done, total) => `Converting ${done} of ${total}…`,
    nothingToZip: 'There is nothing to download: add a file of the device and choose a format.',
    workerFailed: (message) => `Something went wrong: ${message}`,
    kinds: {
      cut: 'The file ends too early here: what should follow is missing.',
      overrun: 'An entry runs past the end of the record that holds it: its length is damaged.',
      unknown: 'An entry of a kind this file should not hold; it is kept in a column by its number.',
      repeat: 'The same field appears twice; its texts are joined with a line break.',
      character: 'Characters that have no equivalent were written as the replacement mark (�).',
      header: 'The file\'s header gives a length that does not fit the file.',
      other: 'Something here does not follow the format.',
    },
    columns: {},
  },
  ja: {
    title: 'quarn: QDM ワープロのファイルを開く',
    intro: '装置からコピーしたファイル（FILENAME.QDM、名刺、住所録）かフォルダーを、ここにドロップして' +
        'ください。ファイルの中身を表示し、いまのソフトで開ける形式（連絡先の vCard、表計算の CSV、' +
        'JSON）に変換します。',
    private: 'ファイルはこのコンピューターから出ません。このページはネットワークにつながずに動き、' +
        'どこにも何も送りません。',
    language: '言語',
    chooseHeading: '1. ファイルを選ぶ',
    dropHere: 'ここにファイルかフォルダーをドロップ',
    dropHint: 'または、ここで Enter キーを押してファイルを選ぶ',
    chooseFiles: 'ファイルを選ぶ…',
    chooseFolder: 'フォルダーを選ぶ…',
    formatsHeading: '2. 作る形式を選ぶ',
    formatsLegend: 'ダウンロードする形式',
    encodingLabel: 'CSV・TSV の文字コード：',
    utf8: 'BOM なし UTF-8（スクリプトなどのソフト）',
    utf8Bom: 'BOM 付き UTF-8（Excel と多くのソフト）',
    cp932: 'シフト JIS（古い日本語ソフト）',
    mergeLabel: 'すべての名刺と住所録を一つの vCard に（いくつものファイルにある人は一人に）',
    mergedList: '一つにした連絡先の一覧（確認用）',
    downloadZip: 'すべてを一つの ZIP ファイルでダウンロード',
    zipProgress: 'ZIP ファイルを作っています',
    resultsHeading: '3. ファイル',
    footer: 'このコンピューターの中で変換：',
    csv: 'CSV',
    tsv: 'TSV（タブ区切り）',
    google: 'Google コンタクト用 CSV',
    atena: '宛名印刷ソフト用 CSV',
    outlook: 'Outlook 用 CSV',
    json: 'JSON',
    vcard3: 'vCard 3.0（連絡先）',
    vcard4: 'vCard 4.0（連絡先）',
    kindLabel: '種類',
    recordsLabel: '件数',
    sizeLabel: '大きさ',
    stateLabel: '状態',
    directory: '文書の一覧',
    cards: '名刺',
    addresses: '住所録',
    notQdm: '装置のファイルではありません',
    notQdmExplained: '文書の一覧・名刺・住所録のどれでもないため、変換するものがありません。',
    intact: '正常',
    damaged: '破損：一部を読めました',
    damagedExplained: (count) => `このファイルは壊れています。読めるところまで読みました。` +
        `壊れた箇所より前のデータはすべてありますが、その後ろは欠けているかもしれません。` +
        `注意が必要な箇所：${count} か所`,
    failed: '読めませんでした',
    unreadableExplained: 'ブラウザーがこのファイルを読めなかったか、ページが使えるメモリーに' +
        '収まらない大きさです。',
    reading: (name) => `${name} を読んでいます`,
    converting: (name) => `${name} を変換しています`,
    bytes: (n) => `${n.toLocaleString('ja')} バイト`,
    atByte: (n) => `${n.toLocaleString('ja')} バイト目`,
    warningsHeading: '警告',
    moreWarnings: (shown, total) => `種類ごとに最初のいくつかを示しています（${total} か所のうち ${shown} か所）。`,
    previewLabel: (name) => `${name} のプレビュー`,
    previewCaption: (shown, total) => shown === total ? `全 ${total} 件` :
        `全 ${total} 件のうち最初の ${shown} 件`,
    noRecords: 'データがありません。',
    download: (format, name) => `${format} をダウンロード：${name}`,
    identifyHeading: 'quarn が見つけたこと',
    inspectHeading: '構造とバイト位置（詳しい方向け）',
    inspectCut: '最初の部分だけを表示しています。',
    added: (n) => `${n} 個のファイルを追加しました。`,
    ready: (name) => `${name} の準備ができました。`,
    notQdmStatus: (name) => `${name} は装置のファイルではないため、変換するものがありません。`,
    failedStatus: (name) => `${name} を読めませんでした。`,
    downloaded: (name) => `${name} をダウンロードしました。`,
    remove: (name) => `${name} を一覧から外す`,
    removed: (name) => `${name} を外しました。`,
    zipping: (done, total) => `${total} 個のうち ${done} 個目を変換しています…`,
    nothingToZip: 'ダウンロードするものがありません。装置のファイルを追加し、形式を選んでください。',
    workerFailed: (message) => `問題が起きました：${message}`,
    kinds: {
      cut: 'ファイルがここで途切れています。続くはずのデータがありません。',
      overrun: '項目が、それを含むレコードの終わりを越えています。長さの情報が壊れています。',
      unknown: 'このファイルにないはずの種類の項目です。番号で決まる欄に入れました。',
      repeat: '同じ欄が二度出てきます。二つの文字列を改行でつなぎました。',
      character: '対応する文字がないコードを置換文字（�）にしました。',
      header: 'ファイルの先頭に書かれた長さが、ファイルと合いません。',
      other: 'ここは形式どおりではありません。',
    },
    columns: {
      kind: '種類', name: '名前', password: 'パスワード', company_reading: '会社名（よみ）',
      name_reading: '氏名（よみ）', company: '会社名', telephone: '電話', department: '部署',
      job_title: '役職', postal_code: '郵便番号', address: '住所', other_1: 'その他 1',
      other_2: 'その他 2', other_3: 'その他 3', other_4: 'その他 4', other_5: 'その他 5',
      other_6: 'その他 6', reading: 'よみ', department_position: '部署・役職', honorific: '敬称',
      telephone_1: '電話 1', telephone_2: '電話 2', remarks: '備考', joint_names: '連名',
    },
  },
};

// The exports on offer: quarn's format and encoding options, and the name of the result.
const kFormats = [
  {id: 'csv', format: 'csv', encoded: true, suffix: '.csv'},
  {id: 'tsv', format: 'tsv', encoded: true, suffix: '.tsv'},
  {id: 'google', format: 'csv', layout: 'google', encoded: true, suffix: '.google.csv',
    contacts: true},
  {id: 'atena', format: 'csv', layout: 'atena', encoded: true, suffix: '.atena.csv',
    contacts: true},
  {id: 'outlook', format: 'csv', layout: 'outlook', encoded: true, suffix: '.outlook.csv',
    contacts: true},
  {id: 'json', format: 'json', suffix: '.json'},
  {id: 'vcard3', format: 'vcard', suffix: '.vcf', contacts: true},
  {id: 'vcard4', format: 'vcard4', suffix: '.v4.vcf', contacts: true},
];
const kDefaultFormats = new Set(['csv', 'vcard3']);
// What convert --merge writes of vCard: the merged contacts, and the list of what it joined.
const kMergedContacts = 'contacts.vcf';
const kMergedList = 'merged.csv';

// Which of the warning kinds a message of quarn's belongs to, by the words it uses.
const kWarningKinds = [
  ['repeat', /repeats the column/],
  ['unknown', /is no card item type/],
  ['character', /written as U\+FFFD/],
  ['header', /the data length/],
  ['overrun', /past the end of its|ends past the end|would begin at offset/],
  ['cut', /cut short|ends inside|data ends|past the end of the data/],
];

const state = {
  language: 'en',
  files: [],
  nextId: 1,
};

function t(key, ...args) {
  const value = kTexts[state.language][key] ?? kTexts.en[key];
  return typeof value === 'function' ? value(...args) : value;
}

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === 'class') node.className = value;
    else if (name.startsWith('on')) node.addEventListener(name.slice(2), value);
    else if (value !== false && value != null) node.setAttribute(name, value === true ? '' : value);
  }
  for (const child of children.flat()) {
    if (child != null) node.append(child);
  }
  return node;
}

// The worker, made from the script inlined in the page so that nothing is fetched.
const worker = (() => {
  const source = document.getElementById('quarn-worker').textContent;
  const url = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
  const instance = new Worker(url);
  const pending = new Map();
  let nextRequest = 1;
  instance.onmessage = (event) => {
    const reply = event.data;
    const request = pending.get(reply.request);
    if (!request) return;
    if (!reply.done) {
      request.progress?.(reply);
      return;
    }
    pending.delete(reply.request);
    if (reply.failure) request.reject(new Error(reply.failure));
    else request.resolve(reply);
  };
  instance.onerror = (event) => announce(t('workerFailed', event.message));
  return {
    call(op, message, progress, transfer = []) {
      const request = nextRequest++;
      return new Promise((resolve, reject) => {
        pending.set(request, {resolve, reject, progress});
        instance.postMessage(Object.assign({op, request}, message), transfer);
      });
    },
  };
})();

function announce(text) {
  document.getElementById('status').textContent = text;
}

function chosenFormats() {
  return kFormats.filter((format) => document.getElementById('format-' + format.id).checked);
}

function contactFiles() {
  return state.files.filter((file) => file.result?.kind && file.result.kind !== 'directory');
}

// The vCards written once for all the card and address files, when the user asks for that and
// there are several to merge.
function mergedFormats() {
  if (!document.getElementById('merge').checked || contactFiles().length < 2) return [];
  return chosenFormats().filter((format) => format.format.startsWith('vcard'));
}

function formatsFor(file) {
  if (!file.result || !file.result.kind) return [];
  const merged = mergedFormats();
  return chosenFormats().filter((format) => !format.contacts || file.result.kind !== 'directory')
      .filter((format) => file.result.kind === 'directory' || !merged.includes(format));
}

// The name of an export: the file's path with the format's suffix in place of its extension.
function exportName(file, format) {
  return file.path.replace(/\.[^./]*$/, '') + format.suffix;
}

function baseName(path) {
  return path.slice(path.lastIndexOf('/') + 1);
}

// Shows the file's progress bar while `work` runs; `work` gets the function that moves it.
async function withProgress(file, label, work) {
  const progress = file.view.querySelector('progress');
  progress.hidden = false;
  progress.setAttribute('aria-label', label);
  try {
    return await work((fraction) => (progress.value = fraction));
  } finally {
    progress.hidden = true;
    progress.removeAttribute('value');
  }
}

// What the worker needs to export the file in the format, with the encoding chosen.
function job(file, format) {
  return {id: file.id, name: file.name, size: file.size, kind: file.result.kind,
    format: format.format, encoding: format.encoded ? currentEncoding() : '',
    layout: format.layout ?? ''};
}

function currentEncoding() {
  return document.getElementById('encoding').value;
}

function saveAs(name, blob) {
  const url = URL.createObjectURL(blob);
  const link = element('a', {href: url, download: name});
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
  announce(t('downloaded', name));
}

async function downloadOne(file, format) {
  const reply = await withProgress(file, t('converting', file.name),
    (move) => worker.call('convert', job(file, format), (update) => move(update.progress)));
  saveAs(baseName(exportName(file, format)), reply.blob);
}

// What the worker needs to merge the card and address files in the format, and the names of
// convert's outputs on the page; `output` the one to download.
function mergeJob(format, output = '') {
  return {files: contactFiles().map(({id, name, path}) => ({id, name, path})),
    format: format.format, names: {[kMergedContacts]: 'contacts' + format.suffix,
      [kMergedList]: kMergedList}, output};
}

async function downloadMerged(format, output) {
  const reply = await worker.call('merge', mergeJob(format, output));
  saveAs(output, reply.blob);
}

// The merged downloads: a vCard of each chosen version, and merged.csv, the list to check.
function renderMerged() {
  document.getElementById('merge-choice').hidden = contactFiles().length < 2;
  const formats = mergedFormats();
  const buttons = formats.map((format) => element('button', {type: 'button',
    onclick: () => downloadMerged(format, 'contacts' + format.suffix)},
  t('download', t(format.id), 'contacts' + format.suffix)));
  if (formats.length) {
    buttons.push(element('button', {type: 'button',
      onclick: () => downloadMerged(formats[0], kMergedList)},
    t('download', t('mergedList'), kMergedList)));
  }
  document.getElementById('merged-downloads').replaceChildren(...buttons);
}

async function downloadZip() {
  const pairs = state.files.flatMap((file) => formatsFor(file).map((format) => ({file, format})));
  if (pairs.length === 0 && !mergedFormats().length) {
    announce(t('nothingToZip'));
    return;
  }
  const names = new Set();
  const jobs = pairs.map(({file, format}) => {
    let entry = exportName(file, format);
    for (let n = 2; names.has(entry); ++n) {
      entry = exportName(file, format).replace(/(\.[^/]*)$/, ` (${n})$1`);
    }
    names.add(entry);
    return Object.assign(job(file, format), {entry});
  });
  const bar = document.getElementById('zip-progress');
  bar.hidden = false;
  try {
    let announced = -1;
    const merged = mergedFormats().map((format) => mergeJob(format));
    const reply = await worker.call('zip', {jobs, merged}, (update) => {
      bar.value = (update.job + update.progress) / jobs.length;
      if (update.job !== announced) announce(t('zipping', (announced = update.job) + 1, jobs.length));
    });
    saveAs('quarn.zip', reply.blob);
  } finally {
    bar.hidden = true;
  }
}

function updateZipButton() {
  renderMerged();
  document.getElementById('zip').disabled = !state.files.some((file) => formatsFor(file).length) &&
      !mergedFormats().length;
}

// quarn's messages on standard error, as warnings in plain words with their offsets, and the
// count of all anomalies from quarn's summary (it lists only the first few of each kind).
function warningsOf(errors) {
  const list = [];
  let total = 0;
  for (const line of errors.split('\n')) {
    const match = /^quarn: .*?: offset (\d+): (.*)$/.exec(line);
    const summary = /; (\d+) anomal(?:y|ies)\b/.exec(line);
    if (summary) total = Number(summary[1]);
    if (!match) continue;
    const kind = kWarningKinds.find(([, pattern]) => pattern.test(match[2]));
    list.push({offset: Number(match[1]), kind: kind ? kind[0] : 'other', text: line});
  }
  return {list, total: Math.max(total, list.length)};
}

function columnLabel(key) {
  return kTexts[state.language].columns[key] ?? key.replaceAll('_', ' ');
}

function previewTable(file) {
  const {records, count} = file.result;
  if (count === 0) return element('p', {}, t('noRecords'));
  const columns = [...new Set(records.flatMap((record) => Object.keys(record.fields)))];
  return element('div', {class: 'table-wrap', tabindex: 0, role: 'region',
    'aria-label': t('previewLabel', file.path)},
  element('table', {},
    element('caption', {}, t('previewCaption', records.length, count)),
    element('thead', {}, element('tr', {}, columns.map((column) =>
      element('th', {scope: 'col'}, columnLabel(column))))),
    element('tbody', {}, records.map((record) => element('tr', {}, columns.map((column) =>
      element('td', {}, record.fields[column] ?? '')))))));
}

function fact(label, value, attributes = {}) {
  return element('div', {}, element('dt', {}, label), element('dd', attributes, value));
}

function stateFact(file) {
  const result = file.result;
  if (file.failure || result.unreadable) return fact(t('stateLabel'), t('failed'), {class: 'none'});
  if (!result.kind) return fact(t('stateLabel'), t('notQdm'), {class: 'none'});
  const damaged = !result.intact || result.status !== 0;
  return fact(t('stateLabel'), t(damaged ? 'damaged' : 'intact'),
      {class: damaged ? 'damaged' : 'ok'});
}

function warningList(file) {
  const {list, total} = warningsOf(file.result.errors || '');
  if (list.length === 0) return null;
  const headingId = `file-${file.id}-warnings`;
  return element('section', {'aria-labelledby': headingId},
    element('h4', {id: headingId}, t('warningsHeading')),
    element('p', {}, t('damagedExplained', total)),
    element('ul', {class: 'warnings'}, list.map((warning) => element('li', {},
      element('strong', {}, t('atByte', warning.offset)), ': ', t('kinds')[warning.kind],
      element('span', {class: 'technical', lang: 'en'}, warning.text)))),
    total > list.length ? element('p', {}, t('moreWarnings', list.length, total)) : null);
}

// A section that asks the worker for quarn's own account of the file when it is first opened.
function describeDetails(file, op, heading) {
  const body = element('pre', {lang: 'en'});
  const details = element('details', {'data-op': op}, element('summary', {}, t(heading)), body);
  details.addEventListener('toggle', async () => {
    if (!details.open || body.textContent) return;
    const reply = await worker.call(op, {id: file.id, name: file.name});
    const kLimit = 200000;
    body.textContent = reply.text.length > kLimit ?
        reply.text.slice(0, kLimit) + '\n… ' + t('inspectCut') : reply.text;
  });
  return details;
}

function renderFile(file) {
  const headingId = `file-${file.id}-name`;
  const progress = element('progress', {max: 1, 'aria-label': t('reading', file.name)});
  const parts = [element('h3', {id: headingId}, file.path), progress];
  if (file.result || file.failure) {
    progress.hidden = true;
    const result = file.result || {};
    parts.push(element('dl', {class: 'facts'},
      fact(t('kindLabel'), result.kind ? t(result.kind) : '—'),
      result.kind ? fact(t('recordsLabel'), result.count.toLocaleString(state.language)) : null,
      fact(t('sizeLabel'), t('bytes', file.size)),
      stateFact(file)));
    if (file.failure) parts.push(element('p', {}, file.failure));
    else if (result.unreadable) parts.push(element('p', {}, t('unreadableExplained')));
    else if (!result.kind) parts.push(element('p', {}, t('notQdmExplained')));
    else {
      parts.push(warningList(file));
      parts.push(element('div', {class: 'downloads'}, formatsFor(file).map((format) =>
        element('button', {type: 'button', onclick: () => downloadOne(file, format)},
          t('download', t(format.id), baseName(exportName(file, format)))))));
      parts.push(previewTable(file));
    }
    if (!file.failure) {
      parts.push(describeDetails(file, 'identify', 'identifyHeading'),
          describeDetails(file, 'inspect', 'inspectHeading'));
    }
    parts.push(element('p', {}, element('button', {type: 'button', class: 'remove',
      onclick: () => removeFile(file)}, t('remove', file.path))));
  }
  const view = element('article', {class: 'file', 'aria-labelledby': headingId,
    'data-file': file.path}, parts);
  if (file.view) file.view.replaceWith(view);
  file.view = view;
  return view;
}

async function removeFile(file) {
  state.files.splice(state.files.indexOf(file), 1);
  file.view.remove();
  updateZipButton();
  announce(t('removed', file.path));
  if (!file.failure) await worker.call('remove', {id: file.id, name: file.name});
}

function renderAll() {
  for (const file of state.files) renderFile(file);
  updateZipButton();
}

async function addFile(blob, path) {
  const file = {id: state.nextId++, name: blob.name, path, size: blob.size, result: null};
  state.files.push(file);
  document.getElementById('results').hidden = false;
  document.getElementById('file-list').append(renderFile(file));
  try {
    const bytes = await blob.arrayBuffer();
    file.result = await worker.call('add', {id: file.id, name: file.name, bytes},
      (update) => (file.view.querySelector('progress').value = update.progress), [bytes]);
  } catch (error) {
    file.failure = error.message;
  }
  renderFile(file);
  updateZipButton();
  announce(t(statusKey(file), file.path));
}

// What the status line says of a file once it is read: ready only when there is something to
// convert.
function statusKey(file) {
  if (file.failure || file.result.unreadable) return 'failedStatus';
  return file.result.kind ? 'ready' : 'notQdmStatus';
}

async function addFiles(items) {
  announce(t('added', items.length));
  for (const {file, path} of items) await addFile(file, path);
}

// The files of a dropped folder, with their paths inside it.
async function filesOfEntry(entry, path = '') {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    return [{file, path: path + file.name}];
  }
  const reader = entry.createReader();
  const children = [];
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) break;
    children.push(...batch);
  }
  children.sort((a, b) => a.name.localeCompare(b.name));
  const files = [];
  for (const child of children) files.push(...await filesOfEntry(child, path + entry.name + '/'));
  return files;
}

async function droppedFiles(transfer) {
  const entries = [...transfer.items].map((item) => item.webkitGetAsEntry?.());
  if (entries.length && entries.every(Boolean)) {
    const files = [];
    for (const entry of entries) files.push(...await filesOfEntry(entry));
    return files;
  }
  return [...transfer.files].map((file) => ({file, path: file.name}));
}

function chosenFiles(input) {
  return [...input.files].map((file) => ({file, path: file.webkitRelativePath || file.name}));
}

function setLanguage(language) {
  state.language = language;
  document.documentElement.lang = language;
  for (const node of document.querySelectorAll('[data-text]')) node.textContent = t(node.dataset.text);
  for (const node of document.querySelectorAll('[data-label]')) {
    node.setAttribute('aria-label', t(node.dataset.label));
  }
  for (const button of document.querySelectorAll('[data-language]')) {
    button.setAttribute('aria-pressed', String(button.dataset.language === language));
  }
  for (const format of kFormats) {
    document.querySelector(`label[for="format-${format.id}"]`).textContent = t(format.id);
  }
  document.title = t('title');
  renderAll();
}

function preferredLanguage() {
  const languages = navigator.languages?.length ? navigator.languages : [navigator.language];
  return languages.some((language) => /^ja\b/i.test(language || '')) ? 'ja' : 'en';
}

function setUp() {
  const formats = document.getElementById('formats');
  for (const format of kFormats) {
    const id = 'format-' + format.id;
    formats.append(element('span', {},
      element('input', {type: 'checkbox', id, checked: kDefaultFormats.has(format.id),
        onchange: renderAll}), ' ', element('label', {for: id})));
  }
  document.getElementById('encoding').addEventListener('change', renderAll);
  document.getElementById('merge').addEventListener('change', renderAll);
  for (const button of document.querySelectorAll('[data-language]')) {
    button.addEventListener('click', () => setLanguage(button.dataset.language));
  }
  for (const id of ['files', 'folder']) {
    const input = document.getElementById(id);
    input.addEventListener('change', () => {
      addFiles(chosenFiles(input));
      input.value = '';
    });
  }
  const drop = document.getElementById('drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', async (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    addFiles(await droppedFiles(event.dataTransfer));
  });
  drop.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    document.getElementById('files').click();
  });
  document.getElementById('zip').addEventListener('click', downloadZip);
  setLanguage(preferredLanguage());
}

setUp();
