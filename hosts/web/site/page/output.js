// The result in view: its heading, its screen messages with their English
// explanations, the download, the copy, the search and its listing. A run
// that goes on is shown live: its messages as they arrive. A part that a
// result does not have (a listing, screen messages) is not shown at all,
// so that it leaves no empty box and nothing in the tab order.
import { glossesOf, hasLineEndHint } from './glosses.js';
import { markShown } from './results.js';
import { clearSearchNote } from './search.js';
import { clearListing, showListing } from './view.js';
import { $ } from './text.js';

let shown = null;
let live = null;
let downloadUrl = '';

// The result whose listing is in view, if any.
export const shownResult = () => shown;

function setDownload(result) {
  if (downloadUrl) URL.revokeObjectURL(downloadUrl);
  downloadUrl = '';
  const download = $('download');
  if (!result) return;
  download.blob = new Blob([result.listingBytes], { type: 'application/octet-stream' });
  downloadUrl = URL.createObjectURL(download.blob);
  download.href = downloadUrl;
  download.download = result.listingName;
  download.textContent = `Download ${result.listingName}`;
}

function showParts({ screen, listing, lineEnds }) {
  $('screen-heading').hidden = !screen;
  $('screen').hidden = !screen;
  for (const id of ['download', 'copy', 'find', 'listing-heading', 'listing']) $(id).hidden = !listing;
  $('line-ends').hidden = !lineEnds;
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
  // A file refused for its LF line ends can be read again with CR LF.
  const lineEnds = result.failed && Boolean(result.file) && !result.crLf && hasLineEndHint(result.screenText);
  showParts({ screen: result.screenText !== '', listing: hasListing, lineEnds });
  $('crlf').textContent = `Read ${result.name} with CR LF line ends`;
  $('listing-heading').textContent = result.crLf ? 'Listing of the file read with CR LF line ends' : 'Listing';
  if (hasListing) showListing(result.layout);
  else clearListing();
  setDownload(hasListing ? result : null);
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
  showParts({ screen: true, listing: false, lineEnds: false });
  clearListing();
  setDownload(null);
  markShown(run);
}

// A screen message of a run that is shown live.
export function printLive(run, text) {
  if (run.live) $('screen').append(text);
}

export function hideOutput() {
  shown = null;
  $('output').hidden = true;
  setDownload(null);
  clearListing();
}
