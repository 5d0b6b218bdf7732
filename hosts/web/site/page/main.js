// The page: files picked or dropped, and uploads over Web Serial, each run
// through the program (meldor-core.js and its wasm), one run at a time. The
// page keeps the screen messages and the listing bytes of a bounded number
// of runs, explains the program's German messages in English, and shows a
// listing: annotated, with its jumps, calls and table reads as links between
// its lines, an index and the user's names and comments, or exact. This
// module starts it: it loads the program and connects the controls.
import { loadCore } from './core.js';
import { decodeCp437 } from './cp437.js';
import { pickInListing, setUpEditing, showEditing } from './editing.js';
import { fragmentDigits, recordLink } from './fragment.js';
import { lineOfDigits } from './layout.js';
import { announce } from './live.js';
import {
  lineShowing, show, showExact, shownResult,
} from './output.js';
import {
  listFiles, listFolder, listWithCrLf, removeAll, runningRun, takeKeptNames, uploadFrom, watchQueue,
} from './queue.js';
import { resultById } from './results.js';
import { find, findAnew } from './search.js';
import { $, errorText } from './text.js';
import {
  focusElement, goToLine, linkOfLine, placeOfLink,
} from './view.js';

const hasSerial = 'serial' in navigator;

function pressEsc() {
  const run = runningRun();
  if (run && !$('stop').disabled) run.keys.push(27);
}

async function chooseAndUpload() {
  const upload = $('upload');
  upload.disabled = true;
  const note = $('serial-note');
  note.hidden = true;
  let port = null;
  try {
    port = await navigator.serial.requestPort();
  } catch (error) {
    // A chooser closed without a port is no failure.
    if (error.name !== 'NotFoundError') {
      note.textContent = `No port could be chosen: ${errorText(error)}`;
      note.hidden = false;
      announce(note.textContent);
    }
  }
  if (port) uploadFrom(port);
  else if (document.body.dataset.state !== 'busy') upload.disabled = false;
}

// Files and folders dropped onto the page; a folder is told by its entry.
function drop(event) {
  event.preventDefault();
  document.body.classList.remove('dragging');
  const { items, files } = event.dataTransfer;
  const entries = items ? [...items].filter((item) => item.kind === 'file') : [];
  if (entries.length === 0) {
    listFiles([...files]);
    return;
  }
  for (const item of entries) {
    const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
    if (entry && entry.isDirectory) listFolder(entry.name);
    else listFiles([item.getAsFile()]);
  }
}

const indexLinks = () => $('index-entries').querySelectorAll('a');

// A link of the listing or of the index followed, by a click or by Enter:
// the line it leads to takes the focus; Back brings the focus back to the
// link.
function followLink(event) {
  const link = event.target.closest('a');
  const result = shownResult();
  if (!link || !result) return;
  const digits = link.getAttribute('href').slice(1);
  const line = lineOfDigits(result.layout, digits);
  if (line === undefined) return;
  event.preventDefault();
  const inIndex = Boolean(link.closest('#index'));
  recordLink(result, inIndex ? { entry: [...indexLinks()].indexOf(link) } : placeOfLink(link), digits);
  goToLine(result.layout, line, true);
}

// A click in the listing: a fold opened or closed, a thing to name or a
// line to comment on picked, or a link followed.
function clickListing(event) {
  if (!pickInListing(event)) followLink(event);
}

// Back, Forward, and a fragment typed into the address: the result of the
// entry, and its line or the link that was followed from it.
function goToEntry(event) {
  const state = event.state;
  let result = shownResult();
  if (state && state.result !== undefined && (!result || state.result !== result.id)) {
    const other = resultById(state.result);
    if (!other) {
      announce('The listing of this address is no longer kept.');
      return;
    }
    result = other;
    takeKeptNames(result);
    show(result, false);
    showEditing();
  }
  if (!result || !result.layout) return;
  if (state && state.link) {
    const { entry } = state.link;
    const line = lineOfDigits(result.layout, state.link.line || '');
    if (entry !== undefined) focusElement(indexLinks()[entry]);
    else if (line !== undefined) focusElement(linkOfLine(result.layout, line, state.link.index));
    return;
  }
  const digits = fragmentDigits();
  if (digits === '') return;
  const line = lineShowing(result, digits);
  if (line === undefined) {
    announce(`The address #${digits} names no line of ${result.title}.`);
    return;
  }
  result.line = digits;
  goToLine(result.layout, line, true);
}

// Copies the exact listing, or with `annotated` the annotated one.
async function copyListing(annotated) {
  const note = $('copy-note');
  const result = shownResult();
  const which = annotated ? 'annotated' : 'exact';
  try {
    await navigator.clipboard.writeText(decodeCp437(annotated ? result.annotatedBytes : result.listingBytes));
    note.textContent = `Copied the ${which} listing of ${result.title}.`;
  } catch (error) {
    note.textContent = `Not copied: ${errorText(error)}`;
  }
  announce(note.textContent);
}

// The switch between the annotated view and the exact one: the line in
// view of the URL stays in view.
function switchView() {
  const result = shownResult();
  showExact($('exact').getAttribute('aria-pressed') !== 'true');
  showEditing();
  const line = result && result.line && lineOfDigits(result.layout, result.line);
  if (line !== undefined && line !== null) goToLine(result.layout, line);
  announce($('exact').getAttribute('aria-pressed') === 'true' ? 'The exact listing.' : 'The annotated listing.');
}

// The search bar stays at the top of the window while the listing scrolls:
// what takes the focus is scrolled into view below it.
function keepBelowSearchBar() {
  const bar = $('find');
  new ResizeObserver(() => {
    document.documentElement.style.setProperty('--search-bar', `${bar.offsetHeight}px`);
  }).observe(bar);
}

function setUp() {
  const fileInput = $('file');
  fileInput.addEventListener('change', () => {
    listFiles([...fileInput.files]);
    fileInput.value = '';
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', drop);
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') pressEsc();
  });
  $('stop').addEventListener('click', pressEsc);
  $('copy').addEventListener('click', () => copyListing(false));
  $('copy-annotated').addEventListener('click', () => copyListing(true));
  $('exact').addEventListener('click', switchView);
  $('crlf').addEventListener('click', () => listWithCrLf(shownResult()));
  $('remove-all').addEventListener('click', () => {
    removeAll();
    $('results-note').textContent = '';
    announce('The finished results were removed.');
  });
  $('search').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') find(shownResult(), !event.shiftKey);
  });
  $('search').addEventListener('input', () => findAnew(shownResult()));
  $('listing').addEventListener('click', clickListing);
  $('index').addEventListener('click', (event) => {
    if (!pickInListing(event)) followLink(event);
  });
  // The index stands open beside the listing on a wide screen, closed above
  // it on a narrow one.
  const wide = matchMedia('(min-width: 75rem)');
  $('index').open = wide.matches;
  wide.addEventListener('change', () => { $('index').open = wide.matches; });
  setUpEditing();
  window.addEventListener('popstate', goToEntry);
  keepBelowSearchBar();
  // Upload is off while a run goes on; files picked meanwhile wait their turn.
  const upload = $('upload');
  watchQueue(() => { upload.disabled = true; }, () => { upload.disabled = !hasSerial; });
  if (hasSerial) {
    upload.disabled = false;
    upload.addEventListener('click', chooseAndUpload);
  } else {
    upload.textContent = 'Upload from a C-Control: this browser has no Web Serial';
    const note = $('serial-note');
    note.hidden = false;
    note.textContent = 'Uploading needs Web Serial, which Chrome, Edge and Opera offer on desktop systems.';
  }
  fileInput.disabled = false;
  document.body.dataset.state = 'ready';
  if (navigator.serviceWorker) navigator.serviceWorker.register('sw.js').catch(() => {});
}

// The program of the page could not be loaded: at the start, or again
// after it stopped.
function loadFailed(error) {
  window.meldorStartFailed(`The page could not load its program (${errorText(error)}). Reload it; if it ` +
    'stays so, serve it over http and use a browser with WebAssembly.');
}

loadCore(loadFailed).then(setUp, loadFailed);
