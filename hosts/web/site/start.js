// The start of the page: a plain script, so that it runs where the page's
// module cannot (a page opened from a file), and says why the page cannot
// work, with what to do, rather than leaving it greyed out.
'use strict';
window.meldorStartFailed = (text) => {
  const note = document.getElementById('start-note');
  note.textContent = text;
  note.hidden = false;
  document.getElementById('status').textContent = text;
  document.body.dataset.state = 'failed';
};
if (location.protocol === 'file:') {
  window.meldorStartFailed(
    'This page cannot work when opened as a file. Serve its folder over http, for example with ' +
      '"python3 -m http.server" in that folder, and open http://localhost:8000/.');
} else if (typeof WebAssembly !== 'object') {
  window.meldorStartFailed(
    'This browser runs no WebAssembly, or it is switched off. Use a current Chrome, Edge, ' +
      'Firefox or Safari with WebAssembly allowed.');
} else {
  import('./meldor.js').catch((error) => window.meldorStartFailed(
    `The page could not load its script (${error.message}). Reload it; if it stays so, ` +
      'serve it over http and use a browser with WebAssembly.'));
}
