// The page's worker. It keeps each dropped file in the in-memory file system and runs quarn's
// command line on it: the page never converts anything itself.
'use strict';

const kOutputDevice = '/dev/quarn-output';
const kPreviewRecords = 100;
const decoder = new TextDecoder();
let quarn = null;
// Receives what quarn writes to kOutputDevice during a run.
let sink = null;

const ready = createQuarn().then((module) => {
  quarn = module;
  const FS = module.FS;
  const device = FS.makedev(64, 0);
  FS.registerDevice(device, {
    open() {},
    close() {},
    read() {
      return 0;
    },
    write(stream, buffer, offset, length) {
      sink(new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length));
      return length;
    },
  });
  FS.mkdev(kOutputDevice, device);
  FS.mkdir('/files');
});

function text(pointer, size) {
  const start = quarn[pointer]();
  return decoder.decode(quarn.HEAPU8.subarray(start, start + quarn[size]()));
}

function folderOf(id) {
  return '/files/' + id;
}

// Runs a binding function in the file's own folder, so that quarn's messages name the file as
// the user knows it.
function runOn(file, name, types, args) {
  quarn.FS.chdir(folderOf(file.id));
  try {
    return quarn.ccall(name, 'number', types, args);
  } finally {
    quarn.FS.chdir('/');
  }
}

// Exports the file, handing each piece of output to `take` and reporting progress as the walk
// reads on.
function exportFile(file, {kind, format, encoding = '', layout = ''}, take, progress) {
  let lastReport = 0;
  sink = (bytes) => {
    take(bytes);
    const now = Date.now();
    if (progress && now - lastReport > 100) {
      lastReport = now;
      progress(quarn._quarn_bytes_read(), file.size);
    }
  };
  try {
    const status = runOn(file, 'quarn_export', Array(6).fill('string'),
      [file.name, kind, format, encoding, layout, kOutputDevice]);
    return {status, errors: text('_quarn_errors', '_quarn_errors_size')};
  } finally {
    sink = null;
  }
}

// Keeps the first lines of JSON Lines output and counts them all.
function lineCollector() {
  const kept = [];
  let pending = [];
  let count = 0;
  return {
    take(bytes) {
      let start = 0;
      for (let i = bytes.indexOf(10); i !== -1; i = bytes.indexOf(10, i + 1)) {
        if (count < kPreviewRecords) {
          pending.push(bytes.slice(start, i));
          kept.push(decoder.decode(concat(pending)));
          pending = [];
        }
        ++count;
        start = i + 1;
      }
      if (count < kPreviewRecords && start < bytes.length) pending.push(bytes.slice(start));
    },
    result() {
      return {count, records: kept.map((line) => JSON.parse(line))};
    },
  };
}

function concat(pieces) {
  const whole = new Uint8Array(pieces.reduce((sum, piece) => sum + piece.length, 0));
  let at = 0;
  for (const piece of pieces) {
    whole.set(piece, at);
    at += piece.length;
  }
  return whole;
}

const kKinds = ['directory', 'cards', 'addresses'];

function addFile(message, post) {
  const file = {id: message.id, name: message.name, size: message.bytes.byteLength};
  quarn.FS.mkdir(folderOf(file.id));
  quarn.FS.writeFile(folderOf(file.id) + '/' + file.name, new Uint8Array(message.bytes));
  const verdict = runOn(file, 'quarn_guess', ['string'], [file.name]);
  const result = {kind: null, intact: false, unreadable: verdict === -2};
  if (verdict >= 0) {
    result.kind = kKinds[verdict % 4];
    result.intact = verdict >= 4;
    const lines = lineCollector();
    const run = exportFile(file, {kind: result.kind, format: 'jsonl'}, (bytes) => lines.take(bytes),
      (done, total) => post({id: file.id, progress: done / total}));
    Object.assign(result, lines.result(), run);
  }
  return result;
}

// The export's output as the pieces quarn wrote, with quarn's status and messages.
function exportPieces(job, progress) {
  const file = {id: job.id, name: job.name, size: job.size};
  const pieces = [];
  const run = exportFile(file, job, (bytes) => pieces.push(bytes.slice()), progress);
  return Object.assign(run, {pieces});
}

// The Blob is made here, not on the page: copying a large export would hold up the page.
function convert(message, post) {
  const run = exportPieces(message, (done, total) => post({id: message.id, progress: done / total}));
  return {status: run.status, errors: run.errors, blob: new Blob(run.pieces)};
}

// Every job's export in one ZIP archive, each under the job's entry name.
function zip(message, post) {
  const entries = message.jobs.map((job, index) => {
    post({id: job.id, job: index, progress: 0});
    const run = exportPieces(job, (done, total) => post({id: job.id, job: index, progress: done / total}));
    return {name: job.entry, pieces: run.pieces};
  });
  for (const job of message.merged ?? []) {
    for (const output of mergedOutputs(job).outputs) {
      if (!entries.some((entry) => entry.name === output.name)) {
        entries.push({name: output.name, pieces: [output.bytes]});
      }
    }
  }
  return {blob: makeZip(entries)};
}

const kMergeInput = '/merge-input';
const kMergeOutput = '/merge-output';

function removeTree(path) {
  const FS = quarn.FS;
  for (const name of FS.readdir(path)) {
    if (name === '.' || name === '..') continue;
    const child = path + '/' + name;
    if (FS.isDir(FS.stat(child).mode)) removeTree(child);
    else FS.unlink(child);
  }
  FS.rmdir(path);
}

// convert --merge of the files, each copied under its path on the page so that merged.csv names
// it as the user knows it: the files convert wrote that `names` lists, under the names it gives.
function mergedOutputs({files, format, names}) {
  const FS = quarn.FS;
  for (const file of files) {
    const copy = kMergeInput + '/' + file.path;
    FS.mkdirTree(copy.slice(0, copy.lastIndexOf('/')));
    FS.writeFile(copy, FS.readFile(folderOf(file.id) + '/' + file.name));
  }
  FS.chdir(kMergeInput);
  try {
    const status = quarn.ccall('quarn_convert_merged', 'number', Array(3).fill('string'),
      [files.map((file) => file.path).join('\n'), format, kMergeOutput]);
    const written = Object.keys(names).filter((name) =>
      FS.analyzePath(kMergeOutput + '/' + name).exists);
    const outputs = written.map((name) =>
      ({name: names[name], bytes: FS.readFile(kMergeOutput + '/' + name)}));
    return {status, errors: text('_quarn_errors', '_quarn_errors_size'), outputs};
  } finally {
    FS.chdir('/');
    removeTree(kMergeInput);
    if (FS.analyzePath(kMergeOutput).exists) removeTree(kMergeOutput);
  }
}

// The merged contacts: the one output named in the message.
function merge(message) {
  const run = mergedOutputs(message);
  const output = run.outputs.find((each) => each.name === message.output);
  return {status: run.status, errors: run.errors, blob: output ? new Blob([output.bytes]) : null};
}

// identify or inspect: quarn's own account of the file, as it prints it.
function describe(name) {
  return (message) => {
    const file = {id: message.id, name: message.name};
    const status = runOn(file, name, ['string'], [file.name]);
    return {status, text: text('_quarn_output', '_quarn_output_size') +
        text('_quarn_errors', '_quarn_errors_size')};
  };
}

function removeFile(message) {
  const folder = folderOf(message.id);
  quarn.FS.unlink(folder + '/' + message.name);
  quarn.FS.rmdir(folder);
  return {};
}

const kOperations = {
  add: addFile,
  convert,
  merge,
  zip,
  identify: describe('quarn_identify'),
  inspect: describe('quarn_inspect'),
  remove: removeFile,
};

self.onmessage = async (event) => {
  const message = event.data;
  await ready;
  const post = (reply) => self.postMessage(Object.assign({request: message.request}, reply));
  try {
    post(Object.assign({done: true}, kOperations[message.op](message, post)));
  } catch (error) {
    post({done: true, failure: String(error && error.message || error)});
  }
};
