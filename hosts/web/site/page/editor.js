// The editor: Edit turns the annotated view of the shown result into a text
// to change, and Build assembles that text as meldor-as does. A build with
// errors marks each at its line and lists them, each a button that takes
// the caret to its line; the marks move with their lines as the text is
// changed. A build without errors downloads the program as the file of the
// result's name (a .BIN file stays one, CODE.TXT stays CODE.TXT, any other
// becomes a DAT file) and shows its annotated listing beside the text. The
// new program has other bytes, so it is another program for the names kept
// in the browser: it gets the names, comments and overrides that the text
// carries, and the program edited keeps its own.
import { annotate, assemble } from './core.js';
import { decodeCp437, encodeCp437 } from './cp437.js';
import { announce } from './live.js';
import { keepInfo, programKey } from './notes.js';
import {
  fileNameOf, setDownload, showAgain, shownResult,
} from './output.js';
import { listFiles } from './queue.js';
import { $, hex4 } from './text.js';

// The errors listed above the text; the others are marked in it alone.
const listedErrors = 20;
// The names that the listing gives places itself, and gives them anew in
// the new program's listing.
const automaticName = /^(L|SUB_|INT_|TAB_)[0-9a-f]{4}$/;

// The name of the file that Build writes for `result`.
const builtNameOf = (result) => (/(\.bin|\.dat)$|^code\.txt$/i.test(result.name)
  ? result.name : fileNameOf(result, 'DAT'));

// The bytes of the annotated listing of `result` as it stands: the text in
// the editor while it is edited (code page 437, CR LF).
export const listingBytesOf = (result) => (result.editing ? encodeCp437($('text').value) : result.analysis.annotatedBytes);

// Offers the annotated listing of `result` as it stands for download.
export function offerAnnotated(result) {
  setDownload('download-annotated', listingBytesOf(result), fileNameOf(result, 'ANN'));
}

// `line` cut at each ";" that stands outside a quoted text: what the line
// holds, then its remarks.
function partsOf(line) {
  const parts = [];
  let quoted = false;
  let from = 0;
  for (let at = 0; at < line.length; ++at) {
    if (line[at] === '"') quoted = !quoted;
    else if (line[at] === ';' && !quoted) {
      parts.push(line.slice(from, at));
      from = at + 1;
    }
  }
  parts.push(line.slice(from));
  return parts;
}

// The comment in the remarks `parts` of a line: what follows the remarks
// that the listing writes itself.
function commentOf(parts) {
  let first = 0;
  while (first < parts.length && /^ *(unreached *$|text: |cut off: )/.test(parts[first])) ++first;
  return parts.slice(first).join(';').trim();
}

// The info text of the program built from the listing `text`, whose lines
// went to the addresses of `placed` (by line number): the names of its
// cells and of its lines (but those the listing gives places itself), the
// comments of its remarks, and the entries of `info` (the info text of the
// program edited) that say where code and tables are, each at the address
// its line went to, found by the address column that the line kept.
function carriedInfo(text, placed, info) {
  const entries = [];
  const moved = new Map();
  let waiting = [];
  text.split('\n').forEach((line, i) => {
    const [body, ...remarks] = partsOf(line);
    const start = body.trim();
    const column = /^([0-9a-f]{4}):/i.exec(start);
    const label = !column && /^([^\s:]+):/.exec(start);
    const cell = !column && !label && /^([^\s=]+)\s*=\s*(.+)$/.exec(start);
    if (cell) entries.push(`name ${cell[2]} ${cell[1]}`);
    if (label && !automaticName.test(label[1])) waiting.push(label[1]);
    const address = placed.get(i + 1);
    if (address === undefined) return;
    entries.push(...waiting.map((name) => `name ${hex4(address)} ${name}`));
    waiting = [];
    if (column && !moved.has(parseInt(column[1], 16))) moved.set(parseInt(column[1], 16), address);
    const comment = commentOf(remarks);
    if (comment !== '') entries.push(`comment ${hex4(address)} ${comment}`);
  });
  for (const line of info.split('\n')) {
    const [keyword, at, ...rest] = line.trim().split(/\s+/);
    const address = moved.get(parseInt(at, 16));
    if (/^(entry|table|code)$/.test(keyword) && address !== undefined) entries.push([keyword, hex4(address), ...rest].join(' '));
  }
  return entries.map((entry) => `${entry}\n`).join('');
}

const lineHeight = () => parseFloat(getComputedStyle($('text')).lineHeight);

// The text as large as its lines, so that the box around it scrolls it
// with its line numbers and marks, which then stand at their lines.
function fitText() {
  const text = $('text');
  const lines = text.value.split('\n');
  text.rows = lines.length;
  text.cols = lines.reduce((most, line) => Math.max(most, line.replace(/\t/g, '        ').length), 20) + 2;
  const numbers = $('numbers');
  if (numbers.dataset.lines !== String(lines.length)) {
    numbers.textContent = Array.from(lines, (line, i) => i + 1).join('\n');
    numbers.dataset.lines = lines.length;
  }
}

// Takes the caret to line `line` of the text, selects the line and brings
// it into view.
function goToTextLine(line) {
  const text = $('text');
  const lines = text.value.split('\n');
  const start = lines.slice(0, line - 1).reduce((sum, before) => sum + before.length + 1, 0);
  text.focus({ preventScroll: true });
  text.setSelectionRange(start, start + (lines[line - 1] || '').length);
  const box = $('text-box');
  box.scrollTop = (line - 1) * lineHeight() - box.clientHeight / 3;
  box.scrollLeft = 0;
  box.scrollIntoView({ block: 'nearest' });
}

// The marks and the list of the errors of the last build of `result`, and
// the program it built.
function showBuild(result) {
  const { errors, built } = result;
  const sheet = $('text-sheet');
  for (const mark of sheet.querySelectorAll('.error-mark')) mark.remove();
  for (const { line } of errors) {
    const mark = document.createElement('div');
    mark.className = 'error-mark';
    mark.style.top = `calc(0.6rem + ${line - 1} * 1.5rem)`;
    sheet.append(mark);
  }
  $('build-errors').hidden = errors.length === 0;
  $('error-list').replaceChildren(...errors.slice(0, listedErrors).map(({ line, message }) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = `Line ${line}: ${message}`;
    button.addEventListener('click', () => {
      goToTextLine(line);
      announce(button.textContent);
    });
    item.append(button);
    return item;
  }));
  $('more-errors').textContent = errors.length > listedErrors ? `${errors.length - listedErrors} more are marked in the text.` : '';
  $('built').hidden = !built;
  if (!built) return;
  $('built-heading').textContent = `The listing of the new ${built.name} (${built.size} bytes)`;
  setDownload('download-built', built.file, built.name);
  $('list-built').textContent = `List ${built.name} as a result`;
  $('built-problems').textContent = built.problems;
  $('built-problems').hidden = built.problems === '';
  $('built-listing').textContent = built.text;
}

// Shows the editor of `result`: its text as it was left, else the
// annotated listing.
export function showEditor(result) {
  const text = $('text');
  const wanted = result.draft === null ? result.annotatedText : result.draft;
  if (text.value !== wanted) text.value = wanted;
  fitText();
  $('build').textContent = `Build ${builtNameOf(result)}`;
  offerAnnotated(result);
  showBuild(result);
}

const count = (n, what) => `${n} ${what}${n === 1 ? '' : 's'}`;

// Whether the byte arrays `a` and `b` are the same.
const sameBytes = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);

// Builds the text of the shown result.
function buildText() {
  const result = shownResult();
  if (!result || !result.editing) return;
  const text = $('text').value;
  const name = builtNameOf(result);
  offerAnnotated(result);
  const assembled = assemble(new TextEncoder().encode(text), name);
  result.errors = anchored(assembled.errors, text);
  result.built = null;
  if (assembled.errors.length > 0) {
    showBuild(result);
    const [first] = assembled.errors;
    announce(`${name} not built: ${count(assembled.errors.length, 'error')}, the first in line ${first.line}: ${first.message}`);
    return;
  }
  const info = carriedInfo(text, assembled.lines, result.infoText);
  let answer = annotate(assembled.image, fileNameOf(result, 'info'), new TextEncoder().encode(info));
  const { problems } = answer;
  const same = sameBytes(assembled.image, result.image);
  // The names go with the new program when it takes them.
  if (answer.analysis && !same) {
    programKey(assembled.image).then((key) => keepInfo(key, info));
  }
  if (!answer.analysis) answer = annotate(assembled.image, '', new Uint8Array(0));
  result.built = {
    name, file: assembled.file, size: assembled.image.length - 4, problems, text: decodeCp437(answer.analysis.annotatedBytes, true),
  };
  showBuild(result);
  $('download-built').click();
  if (matchMedia('(max-width: 75rem)').matches) $('built').scrollIntoView({ block: 'start' });
  announce(`Built ${name}, ${count(result.built.size, 'byte')}${same ? ', the program as it was' : ''}; its listing is shown.`);
}

function toggleEditor() {
  const result = shownResult();
  if (!result || !result.analysis) return;
  result.editing = !result.editing;
  showAgain();
  if (result.editing) {
    $('text').focus({ preventScroll: true });
    $('text').setSelectionRange(0, 0);
  }
  announce(result.editing ? 'The annotated listing is a text to change now; Build (Ctrl+Enter) makes a program of it.'
    : 'The annotated listing.');
}

// `errors` (in line order) with the offset in `text` of the start of each
// one's line.
function anchored(errors, text) {
  let line = 1;
  let at = 0;
  return errors.map((error) => {
    for (; line < error.line; ++line) at = text.indexOf('\n', at) + 1;
    return { ...error, at };
  });
}

// `errors` (their offsets in order) with the number of the line of `text`
// that holds each one's offset.
function numbered(errors, text) {
  let line = 1;
  let scanned = 0;
  return errors.map((error) => {
    for (let next = text.indexOf('\n', scanned); next >= 0 && next < error.at; next = text.indexOf('\n', scanned)) {
      ++line;
      scanned = next + 1;
    }
    return { ...error, line };
  });
}

// The part of `old` that an edit replaced to make `now`: the selection it
// was made on (`region`) where the texts agree with that, else the part
// between their first and their last difference.
function changedPart(old, now, region) {
  const { from, to } = region;
  if (from >= 0 && to <= old.length && now.length >= from + old.length - to &&
      now.startsWith(old.slice(0, from)) && now.endsWith(old.slice(to))) return region;
  const most = Math.min(old.length, now.length);
  let first = 0;
  while (first < most && old[first] === now[first]) ++first;
  let tail = 0;
  while (tail < most - first && old[old.length - 1 - tail] === now[now.length - 1 - tail]) ++tail;
  return { from: first, to: old.length - tail };
}

// The errors of `result` after an edit of its text from `old` to `now` on
// `region`: each stays with the text of its line, and one whose line the
// edit took out goes.
function moveErrors(result, old, now, region) {
  const { from, to } = changedPart(old, now, region);
  const moved = now.length - old.length;
  const kept = result.errors.filter(({ at }) => {
    const end = old.indexOf('\n', at);
    return at < from || (end < 0 ? old.length : end) >= to;
  }).map((error) => ({ ...error, at: error.at < from ? error.at : Math.max(error.at, to) + moved }));
  result.errors = numbered(kept, now);
}

export function setUpEditor() {
  const text = $('text');
  let before = null;
  $('edit-text').addEventListener('click', toggleEditor);
  $('build').addEventListener('click', buildText);
  $('revert').addEventListener('click', () => {
    const result = shownResult();
    result.draft = null;
    result.errors = [];
    showEditor(result);
    announce('The text is the annotated listing again.');
  });
  $('list-built').addEventListener('click', () => {
    const { built } = shownResult();
    listFiles([new File([built.file], built.name)], ' (built)');
  });
  // The download and the copy are the text as it stands.
  $('download-annotated').addEventListener('click', () => {
    const result = shownResult();
    if (result && result.editing) offerAnnotated(result);
  });
  text.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      buildText();
    }
  });
  // What an edit replaces: the text before it, and the selection it is
  // made on (a key that deletes one character, that character).
  text.addEventListener('beforeinput', (event) => {
    const { value, selectionStart: from, selectionEnd: to } = text;
    const one = from === to ? 1 : 0;
    before = {
      value, from: /Backward$/.test(event.inputType) ? from - one : from, to: /Forward$/.test(event.inputType) ? to + one : to,
    };
  });
  // The marks of the errors move with their lines.
  text.addEventListener('input', () => {
    const result = shownResult();
    result.draft = text.value;
    fitText();
    if (!before || result.errors.length === 0) return;
    moveErrors(result, before.value, text.value, before);
    showBuild(result);
  });
}
