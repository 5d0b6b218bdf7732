// The listing's view: the lines of a layout (layout.js) in blocks of lines
// that the browser lays out only when they come into view, and that get
// their elements only when they come near it or the page is idle, so that
// a long listing shows at once. A line with links, a mark or a fold is an element
// of its own; every other line stays plain text, and the lines of tables
// and of bytes that nothing reaches stand in runs of their kind. A link is
// the address or the name as the line writes it; the mark of a line that
// others lead to is made of links to those lines whose digits come from the
// style sheet, so that the text of the listing in the page is the listing,
// nothing more.
import { hex4 } from './text.js';

const linesPerBlock = 200;
const panel = () => document.getElementById('listing');
let drawing = 0;

function link(digits, label) {
  const element = document.createElement('a');
  element.href = `#${digits}`;
  if (label) {
    element.dataset.digits = digits;
    element.setAttribute('aria-label', label);
  } else {
    element.textContent = digits;
  }
  return element;
}

// The button that folds or unfolds the run of NOPs `fold`, over `text`.
function foldButton(fold, text) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'fold';
  button.textContent = text;
  button.dataset.fold = hex4(fold.address);
  button.setAttribute('aria-expanded', String(fold.open));
  button.setAttribute('aria-label', `${fold.open ? 'Fold' : 'Unfold'} the ${fold.count} NOPs from ${hex4(fold.address)}`);
  return button;
}

function lineElement(layout, i) {
  const line = layout.lines[i];
  const element = document.createElement('span');
  element.className = 'line';
  if (layout.addresses[i] >= 0) element.dataset.line = hex4(layout.addresses[i]);
  const fold = layout.folds && layout.folds.get(i);
  const places = [...(layout.links.get(i) || []), ...(fold ? [fold] : [])].sort((a, b) => a.at - b.at);
  let at = 0;
  for (const place of places) {
    const text = line.slice(place.at, place.at + place.length);
    const piece = place === fold ? foldButton(fold, text) : link(hex4(place.target));
    piece.textContent = text;
    element.append(line.slice(at, place.at), piece);
    at = place.at + place.length;
  }
  element.append(line.slice(at));
  const from = layout.marks.get(i);
  if (from) {
    element.classList.add('target');
    element.tabIndex = -1;
    const mark = document.createElement('span');
    mark.className = 'from';
    for (const source of from) mark.append(link(hex4(source), `from ${hex4(source)}`));
    element.append(mark);
  }
  return element;
}

// The nodes of a block: plain text and the elements of lines, the lines of
// tables and of bytes that nothing reaches in runs of their kind.
class BlockNodes {
  constructor() {
    this.nodes = [];
    this.span = null;
    this.kind = '';
    this.plain = '';
  }
  push(node) {
    if (this.span) this.span.append(node);
    else this.nodes.push(node);
  }
  flush() {
    if (this.plain !== '') this.push(this.plain);
    this.plain = '';
  }
  kindOf(kind) {
    if (kind === this.kind) return;
    this.flush();
    this.kind = kind;
    this.span = null;
    if (kind === 'table' || kind === 'unreached') {
      this.span = document.createElement('span');
      this.span.className = kind;
      this.nodes.push(this.span);
    }
  }
}

// The kind of each line of an annotated layout: a line without an address
// (a label, an empty line) goes with the line that follows it.
function kindsOfLines(layout) {
  const kinds = new Array(layout.lines.length);
  let next = '';
  for (let i = kinds.length - 1; i >= 0; --i) {
    if (layout.addresses[i] >= 0) next = layout.kinds[i];
    kinds[i] = next;
  }
  return kinds;
}

// The listing shown: its layout, its blocks, which of them hold their
// links, marks, folds and runs yet, and what watches them come into view.
let current = { layout: null, blocks: [], built: new Uint8Array(0), watch: null };

// Gives block `b` of the shown listing its links, marks, folds and runs of
// kinds, in the place of its plain text.
function build(b) {
  const { layout, blocks, built, kinds } = current;
  if (built[b]) return;
  built[b] = 1;
  const { lines, links, marks } = layout;
  const folds = layout.folds || new Map();
  const nodes = new BlockNodes();
  const last = Math.min(lines.length, (b + 1) * linesPerBlock);
  for (let i = b * linesPerBlock; i < last; ++i) {
    if (kinds) nodes.kindOf(kinds[i]);
    const end = i < lines.length - 1 ? '\n' : '';
    if (!links.has(i) && !marks.has(i) && !folds.has(i)) {
      nodes.plain += lines[i] + end;
      continue;
    }
    nodes.flush();
    nodes.push(lineElement(layout, i));
    nodes.plain = end;
  }
  nodes.flush();
  blocks[b].replaceChildren(...nodes.nodes);
}

// Right after a listing is shown, its blocks are built and laid out a few
// at a time while the page is idle, which puts the text of every one into
// the accessibility tree (which holds only the blocks laid out) and makes
// the listing's height final.
function drawBlocks(waiting, generation) {
  if (generation !== drawing) return;
  for (const b of waiting.splice(0, 4)) {
    build(b);
    current.blocks[b].classList.add('drawn');
  }
  if (waiting.length > 0) {
    setTimeout(() => drawBlocks(waiting, generation), 0);
  } else {
    panel().dataset.drawn = 'all';
    current.watch.disconnect();
  }
}

// Shows the listing of `layout` in the panel: each block at first its
// plain text, built when it comes near the window or the page is idle, the
// first two at once.
export function showListing(layout) {
  const { lines } = layout;
  const blocks = [];
  for (let at = 0; at < lines.length; at += linesPerBlock) {
    const block = document.createElement('span');
    block.className = 'lines';
    const end = Math.min(lines.length, at + linesPerBlock);
    block.textContent = lines.slice(at, end).join('\n') + (end < lines.length ? '\n' : '');
    blocks.push(block);
  }
  if (current.watch) current.watch.disconnect();
  const watch = new IntersectionObserver((entries) => {
    for (const entry of entries) if (entry.isIntersecting) build(blocks.indexOf(entry.target));
  }, { rootMargin: '100% 0px' });
  current = {
    layout, blocks, built: new Uint8Array(blocks.length), watch, kinds: layout.kinds ? kindsOfLines(layout) : null,
  };
  for (let b = 0; b < Math.min(2, blocks.length); ++b) build(b);
  clearHighlight();
  panel().replaceChildren(...blocks);
  for (const block of blocks) watch.observe(block);
  panel().dataset.drawn = '';
  const generation = ++drawing;
  setTimeout(() => drawBlocks(blocks.map((block, b) => b), generation), 0);
}

export function clearListing() {
  ++drawing;
  if (current.watch) current.watch.disconnect();
  clearHighlight();
  panel().replaceChildren();
}

// The text nodes of block `b`, and the position of the start of line `i`
// of it (counted in the block) among them.
function textPosition(b, i) {
  const walker = document.createTreeWalker(panel().children[b], NodeFilter.SHOW_TEXT);
  let before = i;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    let at = 0;
    while (before > 0) {
      const next = node.data.indexOf('\n', at);
      if (next < 0) break;
      at = next + 1;
      --before;
    }
    if (before === 0 && at < node.data.length) return { walker, node, at };
  }
  return null;
}

// The range of line `i` of the shown listing, found in its block: from its
// first character to the line feed that ends it.
function rangeOfLine(i) {
  const range = document.createRange();
  build(Math.floor(i / linesPerBlock));
  const start = textPosition(Math.floor(i / linesPerBlock), i % linesPerBlock);
  if (!start) return range;
  range.setStart(start.node, start.at);
  const { walker } = start;
  for (let node = start.node, from = start.at; node; node = walker.nextNode(), from = 0) {
    const next = node.data.indexOf('\n', from);
    range.setEnd(node, next < 0 ? node.data.length : next);
    if (next >= 0) break;
  }
  return range;
}

// The element of line `i`: a line of plain text becomes one when it is
// first asked for (to take the focus).
function elementOfLine(layout, i) {
  const range = rangeOfLine(i);
  const container = range.startContainer;
  const line = container.parentElement && container.parentElement.closest('.line');
  if (line) return line;
  const element = document.createElement('span');
  element.className = 'line';
  if (layout.addresses[i] >= 0) element.dataset.line = hex4(layout.addresses[i]);
  range.surroundContents(element);
  return element;
}

// Scrolls the page so that `box` stands a third down the window, and below
// the search bar that stays at its top.
function bringIntoView(box) {
  const bar = document.getElementById('find');
  const below = bar.hidden ? 0 : bar.offsetHeight;
  window.scrollBy(0, box.top - Math.max(window.innerHeight / 3, below + box.height));
}

// Brings line `i` into view and marks it; with `focus`, the line takes the
// focus, so that it is read out.
export function goToLine(layout, i, focus = false) {
  const element = focus ? elementOfLine(layout, i) : null;
  const range = rangeOfLine(i);
  bringIntoView(range.getBoundingClientRect());
  if (window.CSS && CSS.highlights) CSS.highlights.set('current-line', new Highlight(range));
  if (element) {
    if (!element.hasAttribute('tabindex')) element.tabIndex = -1;
    element.focus({ preventScroll: true });
  }
}

// Brings `element` into view and gives it the focus.
export function focusElement(element) {
  if (!element) return;
  bringIntoView(element.getBoundingClientRect());
  clearHighlight();
  element.focus({ preventScroll: true });
}

// Link `index` of line `i`: where a link that was followed is.
export const linkOfLine = (layout, i, index) => elementOfLine(layout, i).querySelectorAll('a')[index];

// Where `link`, a link of the listing, stands: the address of its line and
// its place among the line's links.
export function placeOfLink(link) {
  const line = link.closest('.line');
  return { line: line.dataset.line, index: [...line.querySelectorAll('a')].indexOf(link) };
}

// The line of the shown listing at the point `x`, `y` of the window, and
// the column of the character there (the place between two characters
// counts for the one before it when the point lies beyond the line's end).
export function lineAtPoint(x, y) {
  let node;
  let offset;
  if (document.caretPositionFromPoint) {
    const place = document.caretPositionFromPoint(x, y);
    node = place && place.offsetNode;
    offset = place && place.offset;
  } else {
    const place = document.caretRangeFromPoint(x, y);
    node = place && place.startContainer;
    offset = place && place.startOffset;
  }
  const block = node && (node.nodeType === Node.TEXT_NODE ? node.parentElement : node).closest('.lines');
  if (!block || !panel().contains(block)) return null;
  const range = document.createRange();
  range.setStart(block, 0);
  range.setEnd(node, offset);
  const before = range.toString().split('\n');
  return {
    i: [...panel().children].indexOf(block) * linesPerBlock + before.length - 1,
    column: before[before.length - 1].length,
  };
}

export function clearHighlight() {
  if (window.CSS && CSS.highlights) CSS.highlights.delete('current-line');
}
