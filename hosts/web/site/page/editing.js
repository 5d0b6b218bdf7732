// Names and comments on the page. With "Name and comment" pressed, a click
// on a label, a jump operand or a cell of the annotated view (or on an
// entry of the index) fills the form that names it, a click elsewhere on a
// line the form that comments on it; the forms can also be filled in by
// hand. Each change, an import of an info file and Undo go through
// notes.js; the problems of the file are shown as the command line writes
// them. A fold of NOPs opens and closes with a click, in any mode.
import { frameWidth } from './layout.js';
import { announce } from './live.js';
import {
  canUndo, changeInfo, undoInfo, withEntry,
} from './notes.js';
import {
  fileNameOf, relayOut, showAgain, showsAnnotated, shownResult, takeAnalysis,
} from './output.js';
import { $, hex4 } from './text.js';
import { goToLine, lineAtPoint } from './view.js';

let editing = false;
// The address of the line that the change in the forms began at.
let anchor = null;

// Shows the forms while the annotated view is in edit mode, and whether
// there is a change to take back.
export function showEditing() {
  const on = editing && showsAnnotated();
  $('naming').hidden = !on;
  $('commenting').hidden = !on;
  $('edit').setAttribute('aria-pressed', String(editing));
  const result = shownResult();
  $('undo').disabled = !result || !result.key || !canUndo(result);
}

// The name that `thing` (an address, or a cell as the listing writes it)
// has in the listing of `result`, or the empty text.
function nameOf(result, thing) {
  const found = result.analysis.names.find((name) => (typeof thing === 'number' ? name.address : name.cell) === thing);
  return found ? found.name : '';
}

// The thing that `word` of the form names: an address (hex digits), the
// place or cell of a name the listing has, or a cell as written.
function thingOf(result, word) {
  if (/^[0-9a-f]{1,4}$/i.test(word)) return parseInt(word, 16);
  const named = result.analysis.names.find((name) => name.name === word);
  if (!named) return word;
  return named.address === undefined ? named.cell : named.address;
}

function fill(form, what, text) {
  $(`${form}-what`).value = what;
  const field = $(`${form}-text`);
  field.value = text;
  field.focus();
  field.select();
}

function nameThing(result, thing, at) {
  anchor = at;
  fill('name', typeof thing === 'number' ? hex4(thing) : thing, nameOf(result, thing));
}

function commentOn(result, address) {
  anchor = address;
  const line = result.analysis.lines.find((entry) => entry.address === address);
  fill('comment', hex4(address), (line && line.comment) || '');
}

// What the click at line `i`, `column` of the annotated view picks: the
// operand there, the label or cell name of a line of its own, or the line.
function pickAt(result, { i, column }) {
  const layout = result.layout;
  const address = layout.addresses[i];
  if (address >= 0) {
    const entry = layout.entries[i];
    const at = column - frameWidth;
    const operand = (entry.operands || []).find((place) => at >= place.at && at <= place.at + place.length);
    if (operand) nameThing(result, operand.cell === undefined ? operand.address : operand.cell, address);
    else commentOn(result, entry.run === undefined ? address : entry.run);
    return;
  }
  const line = layout.lines[i];
  const cell = /^\S+ = (\S+)$/.exec(line);
  if (cell) {
    nameThing(result, cell[1], null);
    return;
  }
  const next = layout.framed.find((framed) => framed > i);
  if (/^\S+:$/.test(line) && next !== undefined) nameThing(result, layout.addresses[next], layout.addresses[next]);
}

// Opens or closes the fold of NOPs at `address`, and brings it into view.
function toggleFold(result, address) {
  if (!result.unfolded.delete(address)) result.unfolded.add(address);
  relayOut(result);
  showAgain();
  goToLine(result.layout, result.layout.lineOf.get(address));
  $('listing').querySelector(`[data-fold="${hex4(address)}"]`).focus({ preventScroll: true });
}

// A click in the listing or the index that opens or closes a fold, or, in
// edit mode, picks what to name or comment on; false when it is none of
// them (a link is then followed).
export function pickInListing(event) {
  const result = shownResult();
  if (!result || !showsAnnotated()) return false;
  const fold = event.target.closest('.fold');
  if (fold) {
    toggleFold(result, parseInt(fold.dataset.fold, 16));
    return true;
  }
  if (!editing || event.target.closest('.from')) return false;
  const link = event.target.closest('a');
  const thing = link && link.dataset.thing;
  if (event.target.closest('#index')) {
    if (thing === undefined) return false;
    event.preventDefault();
    nameThing(result, thingOf(result, thing), null);
    return true;
  }
  event.preventDefault();
  const point = link ? null : lineAtPoint(event.clientX, event.clientY);
  if (link) {
    const line = link.closest('.line');
    nameThing(result, parseInt(link.getAttribute('href').slice(1), 16), line ? parseInt(line.dataset.line, 16) : null);
  } else if (point) {
    pickAt(result, point);
  }
  return true;
}

// What became of a change: the listing and the index anew, the problems of
// the file, the word in the live region.
function changed(result, answer, what) {
  result.infoProblems = answer.problems;
  const problems = $('info-problems');
  problems.textContent = answer.problems;
  problems.hidden = answer.problems === '';
  const notes = [];
  if (answer.analysis) {
    takeAnalysis(result, answer.analysis);
    showAgain();
    const line = result.layout.lineOf.get(anchor);
    if (line !== undefined) goToLine(result.layout, line);
    notes.push(`${what}.`);
    if (!answer.kept) notes.push('The browser keeps nothing for this page: the names last until it is closed.');
  } else {
    notes.push(`Nothing changed: ${answer.problems.split('\n')[0]}`);
  }
  if (answer.analysis && answer.problems !== '') notes.push(`${answer.problems.split('\n').length - 1} entries were not applied; see above the listing.`);
  showEditing();
  announce(...notes);
}

// The info text of the shown result with the entry of form `form` (name or
// comment) set as the form says.
function save(event, keyword) {
  event.preventDefault();
  const result = shownResult();
  if (!result || !showsAnnotated()) return;
  const form = keyword === 'name' ? 'name' : 'comment';
  const thing = thingOf(result, $(`${form}-what`).value.trim());
  const value = $(`${form}-text`).value.trim();
  if (typeof thing === 'number' && keyword === 'comment') anchor = thing;
  if (typeof thing === 'number' && keyword === 'name' && anchor === null) anchor = thing;
  const text = withEntry(result.infoText, keyword, thing, value);
  if (text === result.infoText || (keyword === 'name' && value === nameOf(result, thing))) {
    announce('Nothing to change.');
    return;
  }
  const shownThing = typeof thing === 'number' ? hex4(thing) : thing;
  changed(result, changeInfo(result, text, fileNameOf(result, 'info')),
    value === '' ? `The ${keyword} of ${shownThing} was taken out` : keyword === 'name' ? `Named ${shownThing} ${value}` : `Commented on ${shownThing}`);
}

async function importInfo() {
  const input = $('import');
  const file = input.files[0];
  input.value = '';
  const result = shownResult();
  if (!file || !result || !showsAnnotated()) return;
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    announce(`${file.name} could not be read: ${error.message}`);
    return;
  }
  anchor = null;
  changed(result, changeInfo(result, new TextDecoder().decode(bytes), file.name, bytes), `Imported ${file.name}`);
}

function undo() {
  const result = shownResult();
  if (!result || !canUndo(result)) return;
  anchor = null;
  changed(result, undoInfo(result, fileNameOf(result, 'info')), 'The last change was taken back');
}

export function setUpEditing() {
  $('edit').addEventListener('click', () => {
    editing = !editing;
    showEditing();
    announce(editing
      ? 'Click a label, a jump operand or a cell to name it, or a line to comment on it.'
      : 'Links are followed again.');
  });
  $('naming').addEventListener('submit', (event) => save(event, 'name'));
  $('commenting').addEventListener('submit', (event) => save(event, 'comment'));
  $('undo').addEventListener('click', undo);
  $('import').addEventListener('change', importInfo);
}
