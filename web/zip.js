// A ZIP archive of stored (uncompressed) entries with UTF-8 names: the exports are small
// beside the time a user spends, and every unzip tool reads this form.
'use strict';

const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(pieces) {
  let crc = 0xffffffff;
  for (const bytes of pieces) {
    for (let i = 0; i < bytes.length; ++i) crc = crcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  }
  return (crc ^ 0xffffffff) >>> 0;
}

// The date and time fields in MS-DOS form, from a Date in local time.
function dosDateTime(date) {
  const time = (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1);
  const day = ((date.getFullYear() - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate();
  return {time, day};
}

// The fields that the local header and the central directory share, from "version needed"
// to the name's length, written at `at`.
function putEntryFields(view, at, {time, day, crc, size, nameLength}) {
  view.setUint16(at, 20, true);
  view.setUint16(at + 2, 0x0800, true);  // the name is UTF-8; stored, no compression
  view.setUint16(at + 6, time, true);
  view.setUint16(at + 8, day, true);
  view.setUint32(at + 10, crc, true);
  view.setUint32(at + 14, size, true);
  view.setUint32(at + 18, size, true);
  view.setUint16(at + 22, nameLength, true);
}

// `entries`: [{name, pieces}], the pieces being Uint8Arrays that make up the entry's content.
// Returns a Blob of the archive.
function makeZip(entries, date = new Date()) {
  const encoder = new TextEncoder();
  const {time, day} = dosDateTime(date);
  const parts = [];
  const directory = [];
  let offset = 0;
  for (const entry of entries) {
    const name = encoder.encode(entry.name);
    const size = entry.pieces.reduce((sum, piece) => sum + piece.length, 0);
    const fields = {time, day, crc: crc32(entry.pieces), size, nameLength: name.length};
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, 0x04034b50, true);
    putEntryFields(local, 4, fields);
    parts.push(local, name, ...entry.pieces);

    const central = new DataView(new ArrayBuffer(46));
    central.setUint32(0, 0x02014b50, true);
    central.setUint16(4, 20, true);
    putEntryFields(central, 6, fields);
    central.setUint32(42, offset, true);
    directory.push(central, name);
    offset += 30 + name.length + size;
  }
  const directorySize = directory.reduce((sum, part) => sum + part.byteLength, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, entries.length, true);
  end.setUint16(10, entries.length, true);
  end.setUint32(12, directorySize, true);
  end.setUint32(16, offset, true);
  return new Blob([...parts, ...directory, end], {type: 'application/zip'});
}
