// The address in the page's URL (#0044) names a line of the result in view,
// and each entry of the page's history says which result it belongs to, and
// which link was followed from it. Opening another result gives the URL the
// line of that result, or none; Back and Forward go to the result and the
// line, or the link, of their entry.
import { lineShowing } from './output.js';

// The fragment that the page was opened with: a link to a line, passed on.
let shared = location.hash;

const urlOf = (line) => (line ? `#${line}` : location.pathname + location.search);

// Makes the entry of the history in view that of `result` and its line;
// `push` makes a new entry for it, as for a step that Back can undo.
export function recordResult(result, push) {
  const state = { result: result.id, line: result.line || null };
  if (push) history.pushState(state, '', urlOf(state.line));
  else history.replaceState(state, '', urlOf(state.line));
}

// Follows a link of `result`'s listing to the line of `digits`: the entry
// in view remembers the link (`place`), a new entry names the line.
export function recordLink(result, place, digits) {
  history.replaceState({ ...history.state, result: result.id, link: place }, '');
  result.line = digits;
  history.pushState({ result: result.id, line: digits }, '', `#${digits}`);
}

// The digits of the URL's fragment, or the empty text.
export const fragmentDigits = () => location.hash.slice(1);

// What becomes of the fragment the page was opened with, once the first
// result has finished: the line it names in that result, or a note that it
// names none. The later results start without a fragment.
export function takeSharedFragment(result) {
  const fragment = shared;
  shared = '';
  if (!fragment) return { line: undefined, note: '' };
  const digits = fragment.slice(1);
  if (result.failed || !result.layout) {
    return { line: undefined, note: `The address ${fragment} names a line of a listing, but ${result.title} has none.` };
  }
  const line = lineShowing(result, digits);
  if (line === undefined) return { line, note: `The address ${fragment} names no line of ${result.title}.` };
  result.line = digits;
  return { line, note: '' };
}
