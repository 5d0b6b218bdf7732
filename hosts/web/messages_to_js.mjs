// Turns docs/messages.tsv, the table of every message of the program with its
// English gloss and what to do, into the page's module messages.js: its rows
// as one text (message, gloss and action between tabs), the message with its
// variable parts as {name}.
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
// The rows as one text, a row a line and its fields between tabs, as in the
// table: smaller than a list of lists once gzipped.
writeFileSync(output, `export default ${JSON.stringify(table.map((fields) => fields.join('\t')).join('\n'))};\n`);
