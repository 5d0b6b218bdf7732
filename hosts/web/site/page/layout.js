// The listing's layout: its lines, the address of each instruction line,
// the lines each line leads to (its links) and the lines it is reached from
// (its mark). This module alone knows where that comes from: today the
// targets that the program finds for the lines of its listing, as 32-bit
// words beside the listing's text (driver/line_targets.cpp).

import { hex4 } from './text.js';

// The columns of a line's address and byte slots, before its mnemonic.
const frameWidth = 18;

// The layout of `listingText` (a line feed ends each line) with `words`: for
// each instruction line in order, its address, the number of its targets and
// the targets.
export function layOutListing(listingText, words) {
  const lines = listingText.split('\n');
  const addresses = new Int32Array(lines.length).fill(-1);
  const instructionLines = [];
  const lineOf = new Map();
  const targetsOf = new Map();
  let at = 0;
  for (let i = 0; i < lines.length && at < words.length; ++i) {
    if (lines[i] === '') continue;
    const count = words[at + 1];
    addresses[i] = words[at];
    instructionLines.push(i);
    lineOf.set(words[at], i);
    if (count > 0) targetsOf.set(i, words.subarray(at + 2, at + 2 + count));
    at += 2 + count;
  }
  // A target becomes a link where it is the address of a line.
  const links = new Map();
  const sources = new Map();
  for (const [i, targets] of targetsOf) {
    const kept = [...new Set(targets)].filter((target) => lineOf.has(target));
    for (const target of kept) {
      if (!sources.has(target)) sources.set(target, []);
      sources.get(target).push(addresses[i]);
    }
    if (kept.length > 0) links.set(i, kept);
  }
  return { lines, addresses, instructionLines, lineOf, links, sources };
}

// Where the digits of each link stand in line `i`: the last place of each
// target's digits in the mnemonic, in the order of the line.
export function linkPlaces(layout, i) {
  const line = layout.lines[i];
  return (layout.links.get(i) || [])
    .map((target) => ({ target, at: line.lastIndexOf(hex4(target)) }))
    .filter(({ at }) => at >= frameWidth)
    .sort((a, b) => a.at - b.at)
    .filter(({ at }, k, places) => k === 0 || at >= places[k - 1].at + 4);
}

// The lines that lead to line `i`, by their addresses, when it is the line
// of an address that others lead to.
export function sourcesOf(layout, i) {
  return layout.sources.get(layout.addresses[i]);
}

// The number of bytes that the slots of `line` show: the last line's
// instruction ends there, as far as the listing tells.
function bytesShown(line) {
  return line.slice(6, frameWidth).trim().split(/\s+/).length;
}

// The line whose instruction holds `address`: the line of that address, or
// of the instruction that it lies inside; none before the first or behind
// the last instruction.
export function lineHolding(layout, address) {
  const { instructionLines, addresses, lines } = layout;
  let low = 0;
  let high = instructionLines.length - 1;
  if (high < 0 || address < addresses[instructionLines[0]]) return undefined;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (addresses[instructionLines[middle]] <= address) low = middle;
    else high = middle - 1;
  }
  const i = instructionLines[low];
  if (low === instructionLines.length - 1 && address >= addresses[i] + bytesShown(lines[i])) return undefined;
  return i;
}

// The line that the digits of an address name (as the page's URL and the
// search give them), or none.
export function lineOfDigits(layout, digits) {
  if (!layout || !/^[0-9a-f]{4}$/i.test(digits)) return undefined;
  return lineHolding(layout, parseInt(digits, 16));
}

// The number of the listing's lines, without its empty separator lines.
export function countLines(layout) {
  return layout.lines.filter((line) => line !== '').length;
}
