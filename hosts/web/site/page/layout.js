// The listings' layouts: the lines of a listing as the view shows them, the
// address of each line that has one, the links of each line, the lines that
// lead to it (its mark) and its kind. This module alone knows where that
// comes from: the analysis of the program (the JSON document of the
// program's analysis, docs/listing.schema.json), laid over the text of the
// exact listing or of the annotated one.
//
// A layout: `lines` (the texts), `addresses` (of each line, -1 for a line
// without one: a label, an empty line, a remark), `framed` (the indices of
// the lines with an address, in order), `lineOf` (address to index), `end`
// (one past the program's last byte), `links` (index to its links, each
// {at, length, target}), `marks` (index to the addresses of the lines that
// lead to it), and for the annotated listing `entries` (index to the
// analysis' line), `kinds` (index to code, table or unreached) and `folds`
// (index to the run of NOPs it shows folded or unfolded).
import { hex4 } from './text.js';

// The columns of a line's address and byte slots, before its text.
export const frameWidth = 18;
const framedLine = /^[0-9a-f]{4}: /;

function newLayout(lines, end) {
  return {
    lines, end, addresses: new Int32Array(lines.length).fill(-1), framed: [], lineOf: new Map(), links: new Map(), marks: new Map(),
  };
}

function addFramed(layout, i, address) {
  layout.addresses[i] = address;
  layout.framed.push(i);
  layout.lineOf.set(address, i);
}

const endOf = (analysis) => {
  const last = analysis.lines[analysis.lines.length - 1];
  return last ? last.address + last.bytes.length : 4;
};

// The exact listing `text` (a line feed ends each line): a line that runs
// links to the lines of its targets, where its text writes their digits
// (the last place of each in its text).
export function layOutExact(text, analysis) {
  const layout = newLayout(text.split('\n'), analysis ? endOf(analysis) : 0);
  const { lines, lineOf, links, marks } = layout;
  lines.forEach((line, i) => {
    if (line !== '') addFramed(layout, i, parseInt(line.slice(0, 4), 16));
  });
  for (const line of analysis ? analysis.lines : []) {
    const i = lineOf.get(line.address);
    if (line.kind !== 'code' || line.repeat || i === undefined) continue;
    const places = [...new Set(line.targets)].filter((target) => lineOf.has(target))
      .map((target) => ({ target, at: lines[i].lastIndexOf(hex4(target)), length: 4 }))
      .filter(({ at }) => at >= frameWidth)
      .sort((a, b) => a.at - b.at)
      .filter(({ at }, k, all) => k === 0 || at >= all[k - 1].at + 4);
    if (places.length === 0) continue;
    links.set(i, places);
    for (const { target } of places) {
      const to = lineOf.get(target);
      if (!marks.has(to)) marks.set(to, []);
      marks.get(to).push(line.address);
    }
  }
  return layout;
}

// The line of one NOP of a run that is unfolded, with `remarks`.
const nopLine = (address, remarks) => `${hex4(address)}: 00          NOP${remarks}`;

// The annotated listing `text` with the analysis of its lines: each line
// with an address is the next of the analysis' lines. A line that runs
// links to the lines whose addresses its text writes (by name or number);
// a line that others lead to has their addresses for its mark. The runs of
// NOPs whose addresses `unfolded` holds are shown as a line each.
export function layOutAnnotated(text, analysis, unfolded) {
  const source = text.split('\n');
  const starts = new Set(analysis.lines.map((line) => line.address));
  const lines = [];
  const rows = [];
  let k = 0;
  for (const line of source) {
    const entry = k < analysis.lines.length && framedLine.test(line) ? analysis.lines[k++] : null;
    if (!entry || !entry.repeat || !unfolded.has(entry.address)) {
      lines.push(line);
      rows.push(entry);
      continue;
    }
    // The run's remarks stay with its first NOP; the others are marked as
    // the run is.
    const remarks = line.slice(frameWidth + `NOP * ${entry.repeat}`.length);
    for (let n = 0; n < entry.repeat; ++n) {
      lines.push(nopLine(entry.address + n, n === 0 ? remarks : entry.kind === 'unreached' ? ' ; unreached' : ''));
      rows.push(n === 0 ? entry : { address: entry.address + n, kind: entry.kind, from: [], run: entry.address });
    }
  }
  const layout = newLayout(lines, endOf(analysis));
  Object.assign(layout, { entries: rows, kinds: rows.map((row) => (row ? row.kind : '')), folds: new Map() });
  rows.forEach((row, i) => {
    if (!row) return;
    addFramed(layout, i, row.address);
    if (row.repeat) {
      const open = unfolded.has(row.address);
      layout.folds.set(i, { address: row.address, count: row.repeat, open, at: frameWidth, length: open ? 3 : `NOP * ${row.repeat}`.length });
    }
    if (row.from.length > 0) layout.marks.set(i, row.from);
    if (row.kind !== 'code' || !row.operands) return;
    const places = row.operands.filter((operand) => starts.has(operand.address))
      .map((operand) => ({ target: operand.address, at: frameWidth + operand.at, length: operand.length }));
    if (places.length > 0) layout.links.set(i, places);
  });
  return layout;
}

// The line whose instruction holds `address`: the line of that address, or
// of the line that it lies inside; none before the first line or behind
// the program.
function lineHolding(layout, address) {
  const { framed, addresses } = layout;
  let low = 0;
  let high = framed.length - 1;
  if (high < 0 || address < addresses[framed[0]] || address >= layout.end) return undefined;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (addresses[framed[middle]] <= address) low = middle;
    else high = middle - 1;
  }
  return framed[low];
}

// The line that the digits of an address name (as the page's URL and the
// search give them), or none.
export function lineOfDigits(layout, digits) {
  if (!layout || !/^[0-9a-f]{4}$/i.test(digits)) return undefined;
  return lineHolding(layout, parseInt(digits, 16));
}
