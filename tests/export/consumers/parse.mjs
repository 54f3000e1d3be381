// Reads a vCard file with ical.js and prints each card's properties as jCard (RFC 7095), one
// JSON array per card and line: [name, parameters, value type, values...] for each property.
import fs from 'node:fs';
import ICAL from 'ical.js';

const parsed = ICAL.parse(fs.readFileSync(process.argv[2], 'utf8'));
const cards = parsed.length > 0 && typeof parsed[0] === 'string' ? [parsed] : parsed;
for (const [name, properties] of cards) {
  if (name !== 'vcard') throw new Error(`not a vcard: ${name}`);
  process.stdout.write(JSON.stringify(properties) + '\n');
}
