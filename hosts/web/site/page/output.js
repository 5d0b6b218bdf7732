// The result in view: its heading, its screen messages with their English
// explanations, the downloads, the copies, the search, its listing in the
// view chosen (the annotated listing, or the exact one) and the index. A
// run that goes on is shown live: its messages as they arrive. A part that
// a result does not have (a listing, screen messages) is not shown at all,
// so that it leaves no empty box and nothing in the tab order.
import { decodeCp437 } from './cp437.js';
import { offerAnnotated, showEditor } from './editor.js';
import { glossesOf, hasLineEndHint } from './glosses.js';
import { showIndex } from './index.js';
import { layOutAnnotated, layOutExact, lineOfDigits } from './layout.js';
import { markShown } from './results.js';
import { clearSearchNote } from './search.js';
import { clearListing, showListing } from './view.js';
import { $ } from './text.js';

let shown = null;
let live = null;
// The view: the annotated listing, the default, or the exact one.
let exactView = false;
const downloadUrls = new Map();

// The result whose listing is in view, if any.
export const shownResult = () => shown;

// Whether the annotated view is shown, with what the user may name.
export const showsAnnotated = () => Boolean(shown && shown.analysis && !exactView);

// Takes `analysis` (see core.js) as the analysis of `result`.
export function takeAnalysis(result, analysis) {
  result.analysis = analysis;
  result.annotatedText = decodeCp437(analysis.annotatedBytes, true);
  result.exact = null;
  relayOut(result);
}

// Lays out the annotated view of `result` again, with its folds as they
// are now; the text and the exact view stay as they were.
export function relayOut(result) {
  result.annotated = layOutAnnotated(result.annotatedText, result.analysis, result.unfolded);
}

// The layout of the view of `result` (result.layout).
function layoutOf(result) {
  if (result.analysis && !exactView) return result.annotated;
  if (!result.exact) result.exact = layOutExact(decodeCp437(result.listingBytes, true), result.analysis);
  return result.exact;
}
export function giveLayout(result) {
  Object.defineProperty(result, 'layout', { get: () => layoutOf(result), configurable: true });
}

// The download of link `id`: `bytes` as the file `name`, or none.
export function setDownload(id, bytes, name) {
  const download = $(id);
  if (downloadUrls.has(id)) URL.revokeObjectURL(downloadUrls.get(id));
  downloadUrls.delete(id);
  download.hidden = !bytes;
  if (!bytes) return;
  download.blob = new Blob([bytes], { type: 'application/octet-stream' });
  downloadUrls.set(id, URL.createObjectURL(download.blob));
  download.href = downloadUrls.get(id);
  download.download = name;
  download.textContent = `${id === 'export' ? 'Export' : 'Download'} ${name}`;
}

// The name of a file of the listing of `result` with the extension `ending`.
export const fileNameOf = (result, ending) => result.listingName.replace(/LST$/, ending);

// The export of the info text of `result`, as it is now.
function setExport(result) {
  setDownload('export', new TextEncoder().encode(result.infoText), fileNameOf(result, 'info'));
}

// Shows the parts of the output that a result has; `editing`, the editor
// in the place of the listing's view.
function showParts({
  screen, listing, annotated, lineEnds, editing = false,
}) {
  $('screen-heading').hidden = !screen;
  $('screen').hidden = !screen;
  $('downloads').hidden = !listing;
  for (const id of ['find', 'listing-heading', 'listing-box', 'download', 'copy']) $(id).hidden = !listing || editing;
  for (const id of ['download-annotated', 'copy-annotated', 'edit-text']) $(id).hidden = !annotated;
  $('exact').hidden = !annotated || editing;
  $('notes').hidden = !annotated || exactView || editing;
  $('editor').hidden = !editing;
  $('line-ends').hidden = !lineEnds;
}

// Shows the listing of the shown result in its view, with its index; or,
// while it is edited, the editor.
function showView(result) {
  const annotated = Boolean(result.analysis);
  const editing = annotated && Boolean(result.editing);
  showParts({
    screen: result.screenText !== '', listing: true, annotated, lineEnds: false, editing,
  });
  $('edit-text').setAttribute('aria-pressed', String(editing));
  $('info-problems').hidden = !annotated || editing || !result.infoProblems;
  if (annotated) setExport(result);
  if (editing) {
    showEditor(result);
    return;
  }
  $('exact').setAttribute('aria-pressed', String(exactView));
  const heading = annotated && !exactView ? 'Annotated listing' : 'Listing';
  $('listing-heading').textContent = result.crLf ? `${heading} of the file read with CR LF line ends` : heading;
  $('listing').classList.toggle('annotated', annotated && !exactView);
  showListing(result.layout);
  if (annotated) {
    showIndex(result.analysis);
    offerAnnotated(result);
  }
}

// The line of the view of `result` that shows the address of `digits` (see
// lineOfDigits): a run of NOPs folded over it is unfolded first.
export function lineShowing(result, digits) {
  const line = lineOfDigits(result.layout, digits);
  const fold = line !== undefined && result.layout.folds && result.layout.folds.get(line);
  if (!fold || fold.open || parseInt(digits, 16) === fold.address) return line;
  result.unfolded.add(fold.address);
  relayOut(result);
  if (shown === result) showView(result);
  return lineOfDigits(result.layout, digits);
}

// Shows the exact listing, or the annotated one, of the result in view.
export function showExact(exact) {
  exactView = exact;
  if (shown && shown.analysis) showView(shown);
}

// Shows the listing of the result in view again, as its layout is now.
export function showAgain() {
  if (shown) showView(shown);
}

// Shows the finished `result`; with `focus`, scrolls it into view and puts
// the focus on its heading.
export function show(result, focus) {
  shown = result;
  if (live) live.live = false;
  live = null;
  $('output').hidden = false;
  const heading = $('shown-name');
  heading.textContent = result.failed ? `${result.title}: failed` : result.title;
  heading.className = result.failed ? 'failed' : '';
  $('screen').textContent = result.screenText;
  const glosses = glossesOf(result.screenText, result.failed, result.hostNote);
  if (result.pageError) glosses.push(result.pageError);
  $('glosses').replaceChildren(...glosses.map((text) => {
    const paragraph = document.createElement('p');
    paragraph.textContent = text;
    return paragraph;
  }));
  const hasListing = !result.failed && result.listingBytes.length > 0;
  const annotated = hasListing && Boolean(result.analysis);
  // A file refused for its LF line ends can be read again with CR LF.
  const lineEnds = result.failed && Boolean(result.file) && !result.crLf && hasLineEndHint(result.screenText);
  $('crlf').textContent = `Read ${result.name} with CR LF line ends`;
  setDownload('download', hasListing ? result.listingBytes : null, result.listingName);
  setDownload('download-annotated', null);
  $('info-problems').textContent = result.infoProblems || '';
  $('info-problems').hidden = !annotated || !result.infoProblems;
  if (hasListing) {
    showView(result);
  } else {
    showParts({
      screen: result.screenText !== '', listing: false, annotated: false, lineEnds,
    });
    clearListing();
  }
  $('copy-note').textContent = '';
  clearSearchNote();
  markShown(result);
  if (focus) {
    heading.scrollIntoView({ block: 'start' });
    heading.focus({ preventScroll: true });
  }
}

// Shows the run that goes on now, its screen messages as they arrive.
export function showLive(run) {
  shown = null;
  if (live) live.live = false;
  live = run;
  run.live = true;
  $('output').hidden = false;
  $('shown-name').textContent = `${run.title} (running)`;
  $('shown-name').className = '';
  $('screen').textContent = run.screen.join('');
  $('glosses').replaceChildren();
  showParts({ screen: true, listing: false, annotated: false, lineEnds: false });
  $('info-problems').hidden = true;
  clearListing();
  markShown(run);
}

// A screen message of a run that is shown live.
export function printLive(run, text) {
  if (run.live) $('screen').append(text);
}

export function hideOutput() {
  shown = null;
  $('output').hidden = true;
  clearListing();
}
