// The index beside the listing, in the order of the annotated listing's
// cross-reference: the subroutines with the lines that call them, the
// interrupt routines with the lines that name them, the tables with the
// lines that read them, then the memory cells, the ports and the system
// variables with the lines that read and write them. Each entry is a link
// to its line (a cell's to the first line that uses it), and so is each
// line it names.
import { hex4 } from './text.js';

const routines = [
  [1, 'Subroutines', 'called at'],
  [2, 'Interrupt routines', 'named at'],
  [3, 'Tables', 'read at'],
];
const cellGroups = [
  ['Memory cells', /^(BIT|BYTE|WORD)\[/],
  ['Ports', /\[/],
  ['System variables', /^/],
];

const escaped = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;');
const entryLink = (address, text = hex4(address), thing = '') =>
  `<a href="#${hex4(address)}"${thing && ` data-thing="${escaped(thing)}"`}>${escaped(text)}</a>`;
const entryLinks = (addresses) => addresses.map((address) => entryLink(address)).join(', ');

// The entries of the index of `analysis` (see core.js), as HTML.
function entriesOf(analysis) {
  const lineAt = new Map(analysis.lines.map((line) => [line.address, line]));
  const nameOf = new Map();
  for (const name of analysis.names) nameOf.set(name.address === undefined ? name.cell : name.address, name.name);
  const sections = [];
  const section = (heading, items) => {
    if (items.length > 0) sections.push(`<h4>${heading}</h4><ul>${items.join('')}</ul>`);
  };
  for (const [kind, heading, how] of routines) {
    const items = [];
    for (const [address, named] of analysis.kinds) {
      if (named !== kind) continue;
      const line = lineAt.get(address);
      const table = kind === 3 ? `${line.table}, ` : '';
      items.push(`<li>${entryLink(address, nameOf.get(address), hex4(address))} ${table}${how} ${entryLinks(line.from)}</li>`);
    }
    section(heading, items);
  }
  const cells = Object.entries(analysis.references);
  for (const [heading, pattern] of cellGroups) {
    const items = [];
    for (const [cell, uses] of cells.filter(([cell]) => pattern.test(cell))) {
      const name = nameOf.get(cell);
      const reading = uses.filter((use) => use.access === 'read').map((use) => use.address);
      const writing = uses.filter((use) => use.access === 'write').map((use) => use.address);
      const access = [reading.length > 0 ? `read at ${entryLinks(reading)}` : '', writing.length > 0 ? `written at ${entryLinks(writing)}` : '']
        .filter((part) => part !== '').join('; ');
      items.push(`<li>${entryLink(uses[0].address, name ? `${name} (${cell})` : cell, cell)} ${access}</li>`);
    }
    section(heading, items);
    cells.splice(0, cells.length, ...cells.filter(([cell]) => !pattern.test(cell)));
  }
  return sections.join('');
}

// Shows the index of `analysis` in its panel.
export function showIndex(analysis) {
  const html = entriesOf(analysis);
  document.getElementById('index-entries').innerHTML = html || '<p>No subroutines, tables, cells or ports.</p>';
}
