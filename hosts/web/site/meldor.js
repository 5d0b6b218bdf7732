// The page: files picked or dropped, and uploads over Web Serial, each run
// through the program (meldor-core.js and its wasm), one run at a time. The
// page keeps the screen messages and the listing bytes of a bounded number
// of runs, explains the program's German messages in English, and shows a
// listing with its jumps, calls and table reads as links between its lines.
import createMeldor from './meldor-core.js';
import messages from './messages.js';

// Code page 437, bytes 128 to 255, as the characters they mean.
const upperHalf =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
const codes = new Uint16Array(256);
for (let byte = 0; byte < 256; ++byte) {
  codes[byte] = byte < 128 ? byte : upperHalf.charCodeAt(byte - 128);
}
const utf16 = new TextDecoder('utf-16le');
// The text of `bytes`; with `lineEnds`, CR LF becomes a line feed alone.
function decodeCp437(bytes, lineEnds = false) {
  const text = new Uint16Array(bytes.length);
  let length = 0;
  for (let i = 0; i < bytes.length; ++i) {
    if (lineEnds && bytes[i] === 13 && bytes[i + 1] === 10) continue;
    text[length++] = codes[bytes[i]];
  }
  return utf16.decode(text.subarray(0, length));
}
const utf8 = new TextDecoder();

const $ = (id) => document.getElementById(id);
const fileInput = $('file');
const uploadButton = $('upload');
const stopButton = $('stop');
const listingPanel = $('listing');
const errorText = (error) => (error && error.message) || String(error);
const hex4 = (value) => value.toString(16).padStart(4, '0');

// The page keeps at most this many results; a new one drops the oldest.
const maxResults = 20;
const results = [];
let shown = null;
let downloadUrl = '';

// Says what happened, in the page's one live region.
function status(text) {
  $('status').textContent = text;
}

// What one run collects, and its entry in the list of results.
function newRun(name, listingName) {
  const item = document.createElement('li');
  const open = document.createElement('button');
  open.type = 'button';
  open.className = 'open';
  const remove = document.createElement('button');
  remove.type = 'button';
  remove.className = 'remove';
  remove.textContent = '×';
  remove.setAttribute('aria-label', `Remove ${name}`);
  item.append(open, remove);
  const run = { name, listingName, screen: [], listing: [], file: null, port: null, item, state: '' };
  open.addEventListener('click', () => {
    if (run.state === 'running') showLive(run);
    else if (run.screenText !== undefined) show(run, true);
  });
  remove.addEventListener('click', () => removeResult(run));
  setRunState(run, 'queued');
  results.push(run);
  $('result-list').append(item);
  $('results').hidden = false;
  dropOldest();
  return run;
}

const stateWords = { queued: ' (queued)', running: ' (running)', failed: ' (failed)', listed: '' };
function setRunState(run, state) {
  run.state = state;
  run.item.className = state;
  run.item.firstChild.textContent = run.name + stateWords[state];
  run.item.firstChild.disabled = state === 'queued';
  run.item.lastChild.disabled = state === 'queued' || state === 'running';
}

function removeResult(run) {
  if (run.state === 'queued' || run.state === 'running') return;
  results.splice(results.indexOf(run), 1);
  run.item.remove();
  $('results').hidden = results.length === 0;
  if (shown === run) {
    const newest = results.filter((r) => r.screenText !== undefined).pop();
    if (newest) show(newest, false);
    else hideOutput();
  }
}

// Keeps the bound: the oldest finished results go first.
function dropOldest() {
  while (results.length > maxResults) {
    const oldest = results.find((r) => r.state === 'listed' || r.state === 'failed');
    if (!oldest) return;
    removeResult(oldest);
    $('results-note').textContent = `${oldest.name} was removed: the page keeps the newest ${maxResults} results.`;
    status($('results-note').textContent);
  }
}

function hideOutput() {
  shown = null;
  $('output').hidden = true;
  if (downloadUrl) URL.revokeObjectURL(downloadUrl);
  downloadUrl = '';
  listingPanel.replaceChildren();
}

// The slice of the picked file that was read last: files are read in slices
// of this size, whatever their length.
const sliceSize = 65536;
let run = null;
let slice = { offset: 0, bytes: new Uint8Array(0) };
let serial = null;
let failure = '';
const keys = [];

// A promise that gives up after `ms` milliseconds with `fallback`.
function within(promise, ms, fallback) {
  let timer;
  return Promise.race([
    promise,
    new Promise((resolve) => { timer = setTimeout(() => resolve(fallback), ms); }),
  ]).finally(() => clearTimeout(timer));
}
const timedOut = Symbol('timed out');

// The page's side of the program's host (hosts/web/web_host.cpp).
const meldorHost = {
  print(bytes, hostText) {
    const text = hostText ? utf8.decode(bytes) : decodeCp437(bytes);
    run.screen.push(text);
    if (run.live) $('screen').append(text);
  },
  writeListing(bytes) {
    run.listing.push(bytes);
  },
  fileLength() {
    return run.file.size;
  },
  async readFile(offset, size) {
    try {
      const end = slice.offset + slice.bytes.length;
      if (offset < slice.offset || offset >= end) {
        const part = run.file.slice(offset, offset + Math.max(size, sliceSize));
        slice = { offset, bytes: new Uint8Array(await part.arrayBuffer()) };
      }
      const from = offset - slice.offset;
      return slice.bytes.subarray(from, Math.min(slice.bytes.length, from + size));
    } catch (error) {
      failure = errorText(error);
      return null;
    }
  },
  async openPort() {
    const port = run.port;
    try {
      await port.open({ baudRate: 9600, dataBits: 8, parity: 'none', stopBits: 1, flowControl: 'none' });
    } catch (error) {
      failure = errorText(error);
      return false;
    }
    try {
      await port.setSignals({ dataTerminalReady: true, requestToSend: true });
    } catch {
      // An adapter without modem lines: the upload does not need them.
    }
    const state = {
      port, chunks: [], waiting: 0, error: null, closing: false, requested: false,
      writer: port.writable.getWriter(),
    };
    // A port pulled out ends the upload at the next poll or write.
    state.disconnected = () => { state.error = 'The serial port was disconnected.'; };
    if (port.addEventListener) port.addEventListener('disconnect', state.disconnected);
    state.reading = readPort(state);
    serial = state;
    return true;
  },
  // A write that the port does not finish within the program's deadline for
  // a request (2 seconds) fails as timed out.
  async writePort(bytes) {
    if (!serial.requested) {
      // What the port held from before (an adapter just plugged in, an
      // earlier page) belongs to no reply.
      serial.chunks = [];
      serial.waiting = 0;
      serial.requested = true;
    }
    if (serial.error !== null) {
      failure = serial.error;
      return false;
    }
    try {
      if ((await within(serial.writer.write(bytes), 2000, timedOut)) !== timedOut) return true;
      failure = 'write timed out';
    } catch (error) {
      failure = serial.error || errorText(error);
    }
    return false;
  },
  portBytesWaiting() {
    if (serial.error !== null) {
      failure = serial.error;
      return -1;
    }
    return serial.waiting;
  },
  readPort(size) {
    const bytes = new Uint8Array(size);
    let filled = 0;
    while (filled < size) {
      const chunk = serial.chunks[0];
      const take = Math.min(chunk.length, size - filled);
      bytes.set(chunk.subarray(0, take), filled);
      filled += take;
      if (take === chunk.length) serial.chunks.shift();
      else serial.chunks[0] = chunk.subarray(take);
    }
    serial.waiting -= size;
    return bytes;
  },
  // Each step of the close has a time limit, so that a port that hangs
  // (a write that never ends, an adapter gone) is still let go.
  async closePort() {
    if (serial === null) return;
    const state = serial;
    serial = null;
    const { port, writer } = state;
    state.closing = true;
    if (port.removeEventListener) port.removeEventListener('disconnect', state.disconnected);
    if (state.reader) await within(state.reader.cancel().catch(() => {}), 1000);
    await within(state.reading, 1000);
    if ((await within(writer.close().catch(() => {}), 1000, timedOut)) === timedOut) {
      writer.abort().catch(() => {});
    }
    writer.releaseLock();
    await within(port.close().catch(() => {}), 1000);
  },
  keyWaiting() {
    return keys.length > 0;
  },
  readKey() {
    return keys.shift();
  },
  failureText() {
    return failure;
  },
};

// Keeps what arrives until the program polls. An error of the line (a
// framing or parity error) gives a fresh stream to read on; a port that is
// gone fails the upload at the next poll.
async function readPort(state) {
  while (!state.closing && state.port.readable) {
    state.reader = state.port.readable.getReader();
    try {
      for (;;) {
        const { value, done } = await state.reader.read();
        if (done) break;
        if (value.length > 0) {
          state.chunks.push(value);
          state.waiting += value.length;
        }
      }
    } catch (error) {
      if (!state.closing && !state.port.readable) state.error = errorText(error);
    } finally {
      state.reader.releaseLock();
      state.reader = null;
    }
    if (state.closing) break;
  }
}

function joinBytes(chunks) {
  const total = chunks.reduce((sum, chunk) => sum + chunk.length, 0);
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

// The messages of the program as patterns, the longest fixed text first, so
// that a message is told by its most specific row. A screen line ends with
// the message it is explained by: a message may continue a progress text
// (" Falsches Dateiformat!", "**BREAK**").
const escape = (text) => text.replace(/[.*+?^$()|[\]\\]/g, '\\$&');
// A variable part matches any text; named again, the same text.
function patternOf(message) {
  const named = new Set();
  const body = escape(message).replace(/\{(\w+)\}/g, (all, name) =>
    (named.has(name) ? `\\k<${name}>` : (named.add(name), `(?<${name}>.*?)`)));
  return new RegExp(`${body}$`);
}
const patterns = messages.split('\n')
  .map((row) => row.split('\t'))
  .map(([message, gloss, action]) => ({
    weight: message.replace(/\{\w+\}/g, '').length,
    gloss,
    action,
    pattern: patternOf(message),
  }))
  .sort((a, b) => b.weight - a.weight);
function messageOf(line) {
  for (const row of patterns) {
    const found = row.pattern.exec(line);
    if (found) {
      const fill = (text) => text.replace(/\{(\w+)\}/g, (all, name) => (found.groups && found.groups[name]) || all);
      return { text: found[0].trim(), gloss: fill(row.gloss), action: fill(row.action) };
    }
  }
  return null;
}

// The English explanations of the screen's messages that call for action,
// and of the message that ended a failed run.
function glossesOf(result) {
  const found = [];
  let last = null;
  for (const line of result.screenText.split('\n')) {
    const message = messageOf(line);
    if (!message) continue;
    last = message;
    if (!message.action.startsWith('None')) found.push(message);
  }
  if (result.failed && last && !found.includes(last)) found.push(last);
  return found;
}

// The listing, with links. For each instruction line the core gives its
// address and targets; an address that is the address of a line becomes a
// link to it, and a line that is a target is marked with the lines that
// lead to it. Lines without either stay plain text, so that a long listing
// is quick to lay out.
function layOutListing(result) {
  const lines = result.listingText.split('\n');
  const words = result.targets;
  const addressOf = new Array(lines.length);
  const lineOf = new Map();
  const sources = new Map();
  let at = 0;
  for (let i = 0; i < lines.length; ++i) {
    if (lines[i] === '' || at >= words.length) continue;
    const address = words[at];
    const count = words[at + 1];
    addressOf[i] = address;
    if (!lineOf.has(address)) lineOf.set(address, i);
    at += 2 + count;
  }
  at = 0;
  const linksOf = new Map();
  for (let i = 0; i < lines.length; ++i) {
    if (addressOf[i] === undefined) continue;
    const count = words[at + 1];
    for (let k = 0; k < count; ++k) {
      const target = words[at + 2 + k];
      if (!lineOf.has(target)) continue;
      if (!sources.has(target)) sources.set(target, []);
      sources.get(target).push(addressOf[i]);
      linksOf.set(i, target);
    }
    at += 2 + count;
  }
  return { lines, addressOf, lineOf, sources, linksOf };
}

// The listing in blocks of lines that the browser first lays out only when
// they come into view, so that a long listing shows at once. Right after,
// the blocks are laid out a few at a time while the page is idle, which
// puts the text of every one into the accessibility tree (which holds only
// the blocks laid out) and makes the listing's height final.
const linesPerBlock = 200;
let drawing = 0;
function drawBlocks(blocks, generation) {
  if (generation !== drawing) return;
  for (const block of blocks.splice(0, 4)) block.classList.add('drawn');
  if (blocks.length > 0) setTimeout(() => drawBlocks(blocks, generation), 0);
  else listingPanel.dataset.drawn = 'all';
}
function renderListing(result) {
  const { lines, addressOf, lineOf, sources, linksOf } = result.layout ??= layOutListing(result);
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
    const line = lines[i];
    const address = addressOf[i];
    const target = linksOf.get(i);
    const from = address !== undefined && lineOf.get(address) === i ? sources.get(address) : undefined;
    const end = i < lines.length - 1 ? '\n' : '';
    if (target === undefined && from === undefined) {
      plain += line + end;
      continue;
    }
    if (plain !== '') nodes.push(plain);
    plain = end;
    const element = document.createElement('span');
    element.className = 'line';
    element.dataset.line = hex4(address);
    if (target !== undefined) {
      const digits = hex4(target);
      const cut = line.lastIndexOf(digits);
      const link = document.createElement('a');
      link.href = `#${digits}`;
      link.textContent = digits;
      element.append(line.slice(0, cut), link, line.slice(cut + 4));
    } else {
      element.textContent = line;
    }
    if (from !== undefined) {
      element.classList.add('target');
      const shownFrom = from.slice(0, 6).map(hex4).join(', ');
      element.dataset.from = `  \u2190 ${shownFrom}${from.length > 6 ? ` and ${from.length - 6} more` : ''}`;
    }
    nodes.push(element);
  }
  endBlock();
  listingPanel.replaceChildren(...blocks);
  listingPanel.dataset.drawn = '';
  const generation = ++drawing;
  setTimeout(() => drawBlocks(blocks, generation), 0);
}

// The range of line `i` of the shown listing, found in its block: a line of
// its own element, or a piece of a text between two line feeds.
function rangeOfLine(i) {
  const range = document.createRange();
  let before = i % linesPerBlock;
  for (const node of listingPanel.children[Math.floor(i / linesPerBlock)].childNodes) {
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

// Brings line `i` into view and marks it.
function goToLine(i) {
  const range = rangeOfLine(i);
  const box = range.getBoundingClientRect();
  window.scrollBy(0, box.top - window.innerHeight / 3);
  if (window.CSS && CSS.highlights) CSS.highlights.set('current-line', new Highlight(range));
}

// The line of `address` in the shown listing, by its hex digits.
function lineOfAddress(digits) {
  if (!shown || !shown.layout || !/^[0-9a-f]{4}$/i.test(digits)) return undefined;
  return shown.layout.lineOf.get(parseInt(digits, 16));
}

function goToFragment() {
  const i = lineOfAddress(location.hash.slice(1));
  if (i !== undefined) goToLine(i);
}

// A search: an address goes to its line; any other text to the next line
// that holds it, in any case.
function find(forward) {
  const query = $('search').value.trim();
  const note = $('search-note');
  if (!shown || !shown.layout || query === '') {
    note.textContent = '';
    return;
  }
  const { lines } = shown.layout;
  const atAddress = lineOfAddress(query);
  const needle = query.toLowerCase();
  const hits = [];
  for (let i = 0; i < lines.length; ++i) {
    if (i === atAddress || lines[i].toLowerCase().includes(needle)) hits.push(i);
  }
  if (hits.length === 0) {
    note.textContent = 'Not found.';
    return;
  }
  // A new search begins at the line of the address, or at the first match;
  // Enter goes on to the next, Shift+Enter back, round at the ends.
  let index;
  if (shown.query !== query) index = atAddress === undefined ? 0 : hits.indexOf(atAddress);
  else if (forward) index = Math.max(0, hits.findIndex((i) => i > shown.hit));
  else index = hits.findLastIndex((i) => i < shown.hit);
  if (index < 0) index = hits.length - 1;
  shown.query = query;
  shown.hit = hits[index];
  note.textContent = `Line ${lines[hits[index]].slice(0, 4)}: ${index + 1} of ${hits.length}.`;
  goToLine(hits[index]);
}

// Shows a finished run in the panels; with `focus`, scrolls it into view and
// puts the focus on its heading.
function show(result, focus) {
  shown = result;
  if (run) run.live = false;  // the run going on is no longer in view
  $('output').hidden = false;
  const heading = $('shown-name');
  heading.textContent = result.failed ? `${result.name}: failed` : result.name;
  heading.className = result.failed ? 'failed' : '';
  $('screen').textContent = result.screenText;
  const glosses = glossesOf(result).map((message) => {
    const paragraph = document.createElement('p');
    paragraph.textContent = `${message.gloss} ${message.action.startsWith('None') ? '' : `What to do: ${message.action}`}`;
    return paragraph;
  });
  if (result.pageError) {
    const paragraph = document.createElement('p');
    paragraph.textContent = result.pageError;
    glosses.push(paragraph);
  }
  $('glosses').replaceChildren(...glosses);
  const hasListing = !result.failed && result.listingBytes.length > 0;
  for (const id of ['download', 'copy', 'find']) $(id).hidden = !hasListing;
  $('listing-heading').hidden = !hasListing;
  renderListing(result);
  if (downloadUrl) URL.revokeObjectURL(downloadUrl);
  downloadUrl = '';
  const download = $('download');
  if (hasListing) {
    download.blob = new Blob([result.listingBytes], { type: 'application/octet-stream' });
    downloadUrl = URL.createObjectURL(download.blob);
    download.href = downloadUrl;
    download.download = result.listingName;
    download.textContent = `Download ${result.listingName}`;
  }
  $('copy-note').textContent = '';
  $('search-note').textContent = '';
  for (const other of results) {
    other.item.firstChild.setAttribute('aria-current', String(other === result));
  }
  if (focus) {
    heading.scrollIntoView({ block: 'start' });
    heading.focus({ preventScroll: true });
  }
}

// Shows the run that goes on now, its screen messages as they arrive.
function showLive(live) {
  shown = null;
  live.live = true;
  $('output').hidden = false;
  $('shown-name').textContent = `${live.name} (running)`;
  $('shown-name').className = '';
  $('screen').textContent = live.screen.join('');
  $('glosses').replaceChildren();
  for (const id of ['download', 'copy', 'find', 'listing-heading']) $(id).hidden = true;
  listingPanel.replaceChildren();
}

// A run has ended with a listing ("Programmende." last), or else with one
// of its messages, or with a failure of the page.
function finish(finished, pageError, targets) {
  const listingBytes = joinBytes(finished.listing);
  finished.listing = [];
  Object.assign(finished, {
    screenText: finished.screen.join(''),
    listingBytes,
    listingText: decodeCp437(listingBytes, true),
    targets,
    pageError,
  });
  finished.screen = [];
  finished.failed = Boolean(pageError) || !finished.screenText.endsWith('Programmende.\n');
  setRunState(finished, finished.failed ? 'failed' : 'listed');
  dropOldest();
  if (!results.includes(finished)) return;
  show(finished, true);
  // The fragment the page was opened with names a line of the first
  // listing; a later listing starts with none.
  if (sharedFragment && lineOfAddress(sharedFragment.slice(1)) !== undefined) {
    history.replaceState(null, '', sharedFragment);
    goToFragment();
  } else if (location.hash) {
    history.replaceState(null, '', location.pathname + location.search);
  }
  sharedFragment = '';
  const lines = finished.layout.lines.filter((line) => line !== '').length;
  status(`${finished.name}: ${finished.failed ? 'failed' : `${lines} lines listed`}.`);
}

// The targets of the lines of the last run's listing, as the core has them.
function lineTargets() {
  const count = meldor._meldor_line_target_words();
  const at = meldor._meldor_line_targets() / 4;
  return meldor.HEAPU32.slice(at, at + count);
}

let sharedFragment = location.hash;

// Runs go one after the other; the page is done when the last has ended.
let meldor = null;
let queue = Promise.resolve();
let pending = 0;
function enqueue(job) {
  ++pending;
  uploadButton.disabled = true;
  document.body.dataset.state = 'busy';
  queue = queue.then(job).finally(() => {
    if (--pending === 0) {
      uploadButton.disabled = !('serial' in navigator);
      document.body.dataset.state = 'done';
    }
  });
}

// Runs `entry` of the core for the current run. A trap or a rejection of the
// core ends the run as failed and gives a fresh core for the next one.
async function runCore(entry) {
  try {
    await meldor.ccall(entry, 'number', entry === 'meldor_upload' ? [] : ['string'],
      entry === 'meldor_upload' ? [] : [run.name], { async: true });
    return { targets: lineTargets() };
  } catch (error) {
    await meldorHost.closePort().catch(() => {});
    meldor = await createMeldor({ meldorHost }).catch(loadFailed);
    return {
      pageError: `The page's program stopped unexpectedly (${errorText(error)}). Try again; if it stays so, reload the page.`,
      targets: new Uint32Array(0),
    };
  }
}

// The name of the listing of `name`: its extension, if it has one, becomes
// .LST.
function listingNameOf(name) {
  const dot = name.lastIndexOf('.');
  return `${dot > 0 ? name.slice(0, dot) : name}.LST`;
}

function listFiles(files) {
  for (const file of files) {
    const queued = newRun(file.name, listingNameOf(file.name));
    queued.file = file;
    enqueue(async () => {
      run = queued;
      setRunState(run, 'running');
      slice = { offset: 0, bytes: new Uint8Array(0) };
      const { targets, pageError } = await runCore('meldor_list_file');
      slice = { offset: 0, bytes: new Uint8Array(0) };
      finish(queued, pageError, targets);
    });
  }
}

function upload(port) {
  const time = new Date().toTimeString().slice(0, 8);
  const queued = newRun(`Upload ${time}`, 'COM1.LST');
  queued.port = port;
  enqueue(async () => {
    run = queued;
    setRunState(run, 'running');
    showLive(run);
    status(`${run.name}: connecting to the controller; Esc stops.`);
    keys.length = 0;
    stopButton.disabled = false;
    let ended;
    try {
      ended = await runCore('meldor_upload');
    } finally {
      stopButton.disabled = true;
      keys.length = 0;
    }
    finish(queued, ended.pageError, ended.targets);
  });
}

function pressEsc() {
  if (!stopButton.disabled) keys.push(27);
}

async function chooseAndUpload() {
  uploadButton.disabled = true;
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
      status(note.textContent);
    }
  }
  if (port) upload(port);
  else if (pending === 0) uploadButton.disabled = false;
}

function setUp() {
  fileInput.addEventListener('change', () => {
    listFiles([...fileInput.files]);
    fileInput.value = '';
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    listFiles([...event.dataTransfer.files]);
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') pressEsc();
  });
  stopButton.addEventListener('click', pressEsc);
  $('copy').addEventListener('click', async () => {
    const note = $('copy-note');
    try {
      await navigator.clipboard.writeText(decodeCp437(shown.listingBytes));
      note.textContent = `Copied the listing of ${shown.name}.`;
    } catch (error) {
      note.textContent = `Not copied: ${errorText(error)}`;
    }
  });
  $('remove-all').addEventListener('click', () => {
    for (const result of [...results]) removeResult(result);
    $('results-note').textContent = '';
    status('The finished results were removed.');
  });
  $('search').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') find(!event.shiftKey);
  });
  $('search').addEventListener('input', () => {
    if (shown) shown.query = null;
    find(true);
  });
  // A link to a line, Back, Forward and a fragment typed or shared bring the
  // line of the fragment into view; Back to no fragment returns to where the
  // page was.
  window.addEventListener('popstate', goToFragment);
  if ('serial' in navigator) {
    uploadButton.disabled = false;
    uploadButton.addEventListener('click', chooseAndUpload);
  } else {
    uploadButton.textContent = 'Upload from a C-Control: this browser has no Web Serial';
    const note = $('serial-note');
    note.hidden = false;
    note.textContent =
      'Uploading needs Web Serial, which Chrome, Edge and Opera offer on desktop systems.';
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

createMeldor({ meldorHost }).then((module) => {
  meldor = module;
  setUp();
}, loadFailed);
