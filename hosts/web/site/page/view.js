// The listing's view: the lines of a layout (layout.js) in blocks of lines
// that the browser lays out only when they come into view, so that a long
// listing shows at once. A line with links, or one that others lead to, is
// an element of its own; every other line stays plain text. A link is the
// address as the line writes it; the mark of a line that others lead to is
// made of links to those lines whose digits come from the style sheet, so
// that the text of the listing in the page is the listing, nothing more.
import { linkPlaces, sourcesOf } from './layout.js';
import { hex4 } from './text.js';

const linesPerBlock = 200;
// Of the lines that lead to a line, its mark shows this many.
const sourcesShown = 6;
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

function lineElement(layout, i, from) {
  const line = layout.lines[i];
  const element = document.createElement('span');
  element.className = 'line';
  element.dataset.line = hex4(layout.addresses[i]);
  let at = 0;
  for (const place of linkPlaces(layout, i)) {
    element.append(line.slice(at, place.at), link(hex4(place.target)));
    at = place.at + 4;
  }
  element.append(line.slice(at));
  if (from !== undefined) {
    element.classList.add('target');
    element.tabIndex = -1;
    const mark = document.createElement('span');
    mark.className = 'from';
    for (const source of from.slice(0, sourcesShown)) mark.append(link(hex4(source), `from ${hex4(source)}`));
    if (from.length > sourcesShown) mark.dataset.more = from.length - sourcesShown;
    element.append(mark);
  }
  return element;
}

// Right after a listing is shown, its blocks are laid out a few at a time
// while the page is idle, which puts the text of every one into the
// accessibility tree (which holds only the blocks laid out) and makes the
// listing's height final.
function drawBlocks(blocks, generation) {
  if (generation !== drawing) return;
  for (const block of blocks.splice(0, 4)) block.classList.add('drawn');
  if (blocks.length > 0) setTimeout(() => drawBlocks(blocks, generation), 0);
  else panel().dataset.drawn = 'all';
}

// Shows the listing of `layout` in the panel.
export function showListing(layout) {
  const { lines, links } = layout;
  const blocks = [];
  let nodes = [];
  let plain = '';
  const endBlock = () => {
    if (plain !== '') nodes.push(plain);
    plain = '';
    const block = document.createElement('span');
    block.className = 'lines';
    block.append(...nodes);
    blocks.push(block);
    nodes = [];
  };
  for (let i = 0; i < lines.length; ++i) {
    if (i % linesPerBlock === 0 && i > 0) endBlock();
    const end = i < lines.length - 1 ? '\n' : '';
    const from = sourcesOf(layout, i);
    if (!links.has(i) && from === undefined) {
      plain += lines[i] + end;
      continue;
    }
    if (plain !== '') nodes.push(plain);
    plain = end;
    nodes.push(lineElement(layout, i, from));
  }
  endBlock();
  clearHighlight();
  panel().replaceChildren(...blocks);
  panel().dataset.drawn = '';
  const generation = ++drawing;
  setTimeout(() => drawBlocks(blocks, generation), 0);
}

export function clearListing() {
  ++drawing;
  clearHighlight();
  panel().replaceChildren();
}

// The range of line `i` of the shown listing, found in its block: a line of
// its own element, or a piece of a text between two line feeds.
function rangeOfLine(i) {
  const range = document.createRange();
  let before = i % linesPerBlock;
  for (const node of panel().children[Math.floor(i / linesPerBlock)].childNodes) {
    if (node.nodeType !== Node.TEXT_NODE) {
      if (before === 0) {
        range.selectNodeContents(node);
        return range;
      }
      continue;
    }
    const text = node.data;
    let at = 0;
    while (before > 0) {
      const next = text.indexOf('\n', at);
      if (next < 0) break;
      at = next + 1;
      --before;
    }
    if (before === 0 && at < text.length) {
      const next = text.indexOf('\n', at);
      range.setStart(node, at);
      range.setEnd(node, next < 0 ? text.length : next);
      return range;
    }
  }
  return range;
}

// The element of line `i`: a line of plain text becomes one when it is
// first asked for (to take the focus).
function elementOfLine(layout, i) {
  const range = rangeOfLine(i);
  const container = range.startContainer;
  if (container.nodeType !== Node.TEXT_NODE) return container;
  const element = document.createElement('span');
  element.className = 'line';
  element.dataset.line = hex4(layout.addresses[i]);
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

// Brings link `index` of line `i` into view and gives it the focus: where a
// link that was followed is, back again.
export function focusLink(layout, i, index) {
  const found = elementOfLine(layout, i).querySelectorAll('a')[index];
  if (!found) return;
  bringIntoView(found.getBoundingClientRect());
  clearHighlight();
  found.focus({ preventScroll: true });
}

// Where `link`, a link of the listing, stands: the address of its line and
// its place among the line's links.
export function placeOfLink(link) {
  const line = link.closest('.line');
  return { line: line.dataset.line, index: [...line.querySelectorAll('a')].indexOf(link) };
}

export function clearHighlight() {
  if (window.CSS && CSS.highlights) CSS.highlights.delete('current-line');
}
