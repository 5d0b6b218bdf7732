// Turns docs/messages.tsv, the table of every message of the program with its
// English gloss and what to do, into the page's module messages.js: a list of
// [message, gloss, action], the message with its variable parts as {name}.
// The rows of the other systems' hosts (a gloss that begins "Windows:" or
// "Linux:") are left out: the page never shows their messages.
//
//   node messages_to_js.mjs MESSAGES.tsv OUT.js
import { readFileSync, writeFileSync } from 'node:fs';

const [input, output] = process.argv.slice(2);
const [header, ...rows] = readFileSync(input, 'utf-8').split('\n').filter((line) => line !== '');
if (header !== 'message\tgloss\taction') throw new Error(`${input}: unexpected header ${header}`);
const table = rows.map((row, i) => {
  const fields = row.split('\t');
  if (fields.length !== 3) throw new Error(`${input}:${i + 2}: ${fields.length} fields instead of 3`);
  return fields;
}).filter(([, gloss]) => !/^(Windows|Linux):/.test(gloss));
writeFileSync(output, `export default ${JSON.stringify(table)};\n`);
