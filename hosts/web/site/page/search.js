// The search in the shown listing: an address goes to the line that holds
// it; any other text to the next line that holds it, in any case. Enter goes
// on to the next match, Shift+Enter back, round at the ends. Its note is
// shown beside the field and said in the live region; "Not found." leaves no
// line marked.
import { announce } from './live.js';
import { lineOfDigits } from './layout.js';
import { clearHighlight, goToLine } from './view.js';
import { $, hex4 } from './text.js';

function note(text) {
  $('search-note').textContent = text;
  if (text !== '') announce(text);
}

// Searches the listing of `result` for what the field holds; `forward`
// says the direction of a search that goes on.
export function find(result, forward) {
  const query = $('search').value.trim();
  if (!result || !result.layout || query === '') {
    note('');
    return;
  }
  const { layout } = result;
  const { lines } = layout;
  const atAddress = lineOfDigits(layout, query);
  const needle = query.toLowerCase();
  const hits = [];
  for (let i = 0; i < lines.length; ++i) {
    if (i === atAddress || lines[i].toLowerCase().includes(needle)) hits.push(i);
  }
  if (hits.length === 0) {
    result.search = null;
    clearHighlight();
    note('Not found.');
    return;
  }
  // A new search begins at the line of the address, or at the first match.
  const last = result.search;
  let index;
  if (!last || last.query !== query) index = atAddress === undefined ? 0 : hits.indexOf(atAddress);
  else if (forward) index = Math.max(0, hits.findIndex((i) => i > last.hit));
  else index = hits.findLastIndex((i) => i < last.hit);
  if (index < 0) index = hits.length - 1;
  result.search = { query, hit: hits[index] };
  const hit = hits[index];
  const where = layout.addresses[hit] >= 0 ? `Line ${hex4(layout.addresses[hit])}` : `"${lines[hit].trim().slice(0, 30)}"`;
  note(`${where}: ${index + 1} of ${hits.length}.`);
  goToLine(layout, hits[index]);
}

// A new search: the text in the field has changed.
export function findAnew(result) {
  if (result) result.search = null;
  find(result, true);
}

export function clearSearchNote() {
  $('search-note').textContent = '';
}
