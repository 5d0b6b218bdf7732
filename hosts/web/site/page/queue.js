// The run queue: a run for each file picked or dropped, for a file read again
// with CR LF line ends, and for each upload, one after the other, each to its
// end. What a run ends with becomes its result, which is shown.
import { listFile, uploadProgram } from './core.js';
import { recordResult, takeSharedFragment } from './fragment.js';
import { announce } from './live.js';
import { analyseWith, keptInfo, programKey } from './notes.js';
import {
  fileNameOf, giveLayout, hideOutput, printLive, show, showLive, shownResult, takeAnalysis,
} from './output.js';
import {
  addResult, beyondBound, maxResults, newestFinished, removeResult, results, setRunState,
} from './results.js';
import { goToLine } from './view.js';

let queue = Promise.resolve();
let pending = 0;
let running = null;
let whenBusy = () => {};
let whenIdle = () => {};

// The run that goes on now, if any.
export const runningRun = () => running;

// `busy` is called when a run is queued, `idle` each time the last run in
// the queue has ended.
export function watchQueue(busy, idle) {
  whenBusy = busy;
  whenIdle = idle;
}

// Analyses the program of `result` again when the names and comments kept
// for it are not those it shows (they were changed in another result of the
// same program); true when it has a new analysis.
export function takeKeptNames(result) {
  if (!result.key || keptInfo(result.key) === result.infoText) return false;
  result.infoText = keptInfo(result.key);
  const answer = analyseWith(result, fileNameOf(result, 'info'), new TextEncoder().encode(result.infoText));
  result.infoProblems = answer.problems;
  if (answer.analysis) takeAnalysis(result, answer.analysis);
  return Boolean(answer.analysis);
}

// Shows `result` when it is the one asked for: finished, or going on.
export function open(result) {
  if (result.state === 'running') {
    showLive(result);
  } else if (result.screenText !== undefined) {
    takeKeptNames(result);
    show(result, true);
    recordResult(result, true);
  }
}

// Removes a finished result; the newest finished one is shown in its place.
export function remove(result) {
  if (!removeResult(result)) return;
  if (shownResult() !== result) return;
  const newest = newestFinished();
  if (newest) {
    show(newest, false);
    recordResult(newest, false);
  } else {
    hideOutput();
    history.replaceState(null, '', location.pathname + location.search);
  }
}

// Removes every finished result; a run that goes on stays.
export function removeAll() {
  const wasShown = shownResult();
  for (const result of [...results]) removeResult(result);
  if (wasShown && !results.includes(wasShown)) {
    hideOutput();
    history.replaceState(null, '', location.pathname + location.search);
  }
}

function enqueue(result, job) {
  ++pending;
  document.body.dataset.state = 'busy';
  whenBusy();
  queue = queue.then(async () => {
    running = result;
    setRunState(result, 'running');
    try {
      await finish(result, await job());
    } finally {
      running = null;
    }
  }).finally(() => {
    if (--pending === 0) {
      document.body.dataset.state = 'done';
      whenIdle();
    }
  });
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

// The number of lines of the listing `bytes` (CR LF line ends) that are not
// empty.
function linesOf(bytes) {
  let count = 0;
  for (let at = 1; at < bytes.length; ++at) {
    if (bytes[at] === 10 && bytes[at - 2] !== 10) ++count;
  }
  return count;
}

// The prefixed program image of `analysis`: its lines' bytes.
function imageOf(analysis) {
  const last = analysis.lines[analysis.lines.length - 1];
  const image = new Uint8Array(last.address + last.bytes.length);
  for (const line of analysis.lines) image.set(line.bytes, line.address);
  return image;
}

// Takes the program that `result` listed, analysed as `analysis`, with the
// names and comments kept for it.
async function takeProgram(result, analysis) {
  result.image = imageOf(analysis);
  result.key = await programKey(result.image);
  if (!takeKeptNames(result)) takeAnalysis(result, analysis);
}

// A run has ended with a listing ("Programmende." last), or else with one of
// its messages, or with a failure of the page.
async function finish(result, { analysis, pageError }) {
  const listingBytes = joinBytes(result.listing);
  Object.assign(result, {
    listing: [],
    screenText: result.screen.join(''),
    screen: [],
    listingBytes,
    pageError,
    unfolded: new Set(),
    infoText: '',
    infoProblems: '',
  });
  giveLayout(result);
  result.failed = Boolean(pageError) || !result.screenText.endsWith('Programmende.\n');
  if (analysis && analysis.lines.length > 0 && !result.failed) await takeProgram(result, analysis);
  setRunState(result, result.failed ? 'failed' : 'listed');
  const lines = linesOf(listingBytes);
  const notes = [`${result.title}: ${result.failed ? 'failed' : `${lines} lines listed`}.`];
  for (let oldest = beyondBound(); oldest; oldest = beyondBound()) {
    remove(oldest);
    const note = `${oldest.title} was removed: the page keeps the newest ${maxResults} results.`;
    document.getElementById('results-note').textContent = note;
    notes.push(note);
  }
  if (!results.includes(result)) {
    announce(...notes);
    return;
  }
  const { line, note } = takeSharedFragment(result);
  notes.push(note);
  show(result, true);
  recordResult(result, false);
  if (line !== undefined) goToLine(result.layout, line, true);
  announce(...notes);
}

// The name of the listing of `name`: its extension, if it has one, becomes
// .LST.
function listingNameOf(name) {
  const dot = name.lastIndexOf('.');
  return `${dot > 0 ? name.slice(0, dot) : name}.LST`;
}

const handlers = { open, remove };

export function listFiles(files) {
  for (const file of files) {
    const result = addResult({ name: file.name, listingName: listingNameOf(file.name) }, handlers);
    result.file = file;
    enqueue(result, () => listFile(result));
  }
}

// A folder dropped onto the page: the page lists files, not folders.
export function listFolder(name) {
  const result = addResult({ name, listingName: listingNameOf(name) }, handlers);
  enqueue(result, async () => ({
    analysis: null,
    pageError: `${name} is a folder. The page lists files: open the folder, then choose the files in it or drop them here.`,
  }));
}

// The bytes of `bytes` with each line feed that follows no carriage return
// made CR LF; `afterCr` says whether the byte before them was a CR.
function withCrLf(bytes, afterCr) {
  let lone = 0;
  for (let i = 0; i < bytes.length; ++i) {
    if (bytes[i] === 10 && (i > 0 ? bytes[i - 1] !== 13 : !afterCr)) ++lone;
  }
  const out = new Uint8Array(bytes.length + lone);
  let at = 0;
  for (let i = 0; i < bytes.length; ++i) {
    if (bytes[i] === 10 && (i > 0 ? bytes[i - 1] !== 13 : !afterCr)) out[at++] = 13;
    out[at++] = bytes[i];
  }
  return out;
}

// `file` with CR LF line ends, made in slices, so that no more than a slice
// of it is held at once.
async function fileWithCrLf(file) {
  const sliceSize = 65536;
  let blob = new Blob([]);
  let afterCr = false;
  for (let at = 0; at < file.size; at += sliceSize) {
    const bytes = new Uint8Array(await file.slice(at, at + sliceSize).arrayBuffer());
    blob = new Blob([blob, withCrLf(bytes, afterCr)]);
    afterCr = bytes[bytes.length - 1] === 13;
  }
  return new File([blob], file.name);
}

// Lists the file of `refused` again, read with CR LF line ends.
export function listWithCrLf(refused) {
  const result = addResult({
    name: refused.name, title: `${refused.name} (CR LF)`, listingName: refused.listingName,
  }, handlers);
  result.crLf = true;
  enqueue(result, async () => {
    try {
      result.file = await fileWithCrLf(refused.file);
    } catch (error) {
      return { analysis: null, pageError: `The file could not be read again (${error.message}). Choose it again.` };
    }
    return listFile(result);
  });
}

export function uploadFrom(port) {
  const time = new Date().toTimeString().slice(0, 8);
  const result = addResult({ name: `Upload ${time}`, listingName: 'COM1.LST' }, handlers);
  result.port = port;
  result.onPrint = (text) => printLive(result, text);
  enqueue(result, async () => {
    showLive(result);
    announce(`${result.title}: connecting to the controller; Esc stops.`);
    const stop = document.getElementById('stop');
    stop.disabled = false;
    try {
      return await uploadProgram(result);
    } finally {
      stop.disabled = true;
    }
  });
}
