// The results of the runs, oldest first, each an entry in the list of
// results with a button that shows it and one that removes it. The page
// keeps at most `maxResults`; a new one drops the oldest finished one.
export const maxResults = 20;
export const results = [];
let made = 0;

const stateWords = { queued: ' (queued)', running: ' (running)', failed: ' (failed)', listed: '' };

// A new result, queued, for a run of `name` whose listing downloads as
// `listingName`; `title` is the name as the page shows it. `open` and
// `remove` are called with it when its buttons are pressed.
export function addResult({ name, title = name, listingName }, { open, remove }) {
  const item = document.createElement('li');
  const opener = document.createElement('button');
  opener.type = 'button';
  opener.className = 'open';
  const remover = document.createElement('button');
  remover.type = 'button';
  remover.className = 'remove';
  remover.textContent = '×';
  remover.setAttribute('aria-label', `Remove ${title}`);
  item.append(opener, remover);
  const result = {
    id: ++made, name, title, listingName, screen: [], listing: [], keys: [], file: null, port: null, item, state: '',
  };
  opener.addEventListener('click', () => open(result));
  remover.addEventListener('click', () => remove(result));
  setRunState(result, 'queued');
  results.push(result);
  document.getElementById('result-list').append(item);
  document.getElementById('results').hidden = false;
  return result;
}

export function setRunState(result, state) {
  result.state = state;
  result.item.className = state;
  result.item.firstChild.textContent = result.title + stateWords[state];
  result.item.firstChild.disabled = state === 'queued';
  result.item.lastChild.disabled = state === 'queued' || state === 'running';
}

const isFinished = (result) => result.state === 'listed' || result.state === 'failed';

// Takes a finished result out of the list; false for one that is queued or
// running.
export function removeResult(result) {
  if (!isFinished(result)) return false;
  results.splice(results.indexOf(result), 1);
  result.item.remove();
  document.getElementById('results').hidden = results.length === 0;
  return true;
}

// The oldest finished result beyond the bound, if there is one.
export function beyondBound() {
  return results.length > maxResults ? results.find(isFinished) || null : null;
}

// The newest finished result, if there is one.
export function newestFinished() {
  return results.filter(isFinished).pop() || null;
}

export function resultById(id) {
  return results.find((result) => result.id === id) || null;
}

// Marks `shown` as the result in view.
export function markShown(shown) {
  for (const result of results) result.item.firstChild.setAttribute('aria-current', String(result === shown));
}
