// The program's messages explained in English: the table of docs/messages.tsv
// (messages.js, made by the build), each message as a pattern, the longest
// fixed text first, so that a message is told by its most specific row. A
// screen line ends with the message it is explained by: a message may
// continue a progress text (" Falsches Dateiformat!", "**BREAK**").
import messages from '../messages.js';

const escape = (text) => text.replace(/[.*+?^$()|[\]\\]/g, '\\$&');
// A variable part matches any text; named again, the same text.
function patternOf(message) {
  const named = new Set();
  const body = escape(message).replace(/\{(\w+)\}/g, (all, name) =>
    (named.has(name) ? `\\k<${name}>` : (named.add(name), `(?<${name}>.*?)`)));
  return new RegExp(`${body}$`);
}
// The row of a failure of the host in general (a file, folder or device):
// the page says for itself what failed and what to do.
const hostFailure = 'meldor: {name}: {error}';
// The hint that a file's lines end in LF alone, which the page answers with
// a button that reads the file with CR LF line ends.
const lineEndHint = /^meldor: Die Zeilen enden mit LF statt CR LF;/;
const hintReference = ' (see the line-end hint below)';

const rows = messages.split('\n')
  .map((row) => row.split('\t'))
  .map(([message, gloss, action]) => ({
    weight: message.replace(/\{\w+\}/g, '').length,
    gloss,
    action,
    general: message === hostFailure,
    pattern: patternOf(message),
  }))
  .sort((a, b) => b.weight - a.weight);

function messageOf(line) {
  for (const row of rows) {
    const found = row.pattern.exec(line);
    if (found) {
      const fill = (text) => text.replace(/\{(\w+)\}/g, (all, name) => (found.groups && found.groups[name]) || all);
      return { gloss: fill(row.gloss), action: fill(row.action), general: row.general };
    }
  }
  return null;
}

// Whether the screen of a run holds the line-end hint.
export function hasLineEndHint(screenText) {
  return screenText.split('\n').some((line) => lineEndHint.test(line));
}

// The explanations of a result's screen: of each message that calls for
// something, and of the message that ended a failed run. `hostNote` (gloss
// and action) is the page's own word on a failure of its file or port. A
// reference to the line-end hint stays only where the hint follows.
export function glossesOf(screenText, failed, hostNote) {
  const lines = screenText.split('\n');
  const found = [];
  let last = null;
  lines.forEach((line, i) => {
    let message = messageOf(line);
    if (!message) return;
    if (message.general && hostNote) message = { ...hostNote };
    if (message.action.includes(hintReference) && !lines.slice(i + 1).some((next) => lineEndHint.test(next))) {
      message.action = message.action.replace(hintReference, '');
    }
    last = message;
    if (!message.action.startsWith('None')) found.push(message);
  });
  if (failed && last && !found.includes(last)) found.push(last);
  return found.map(({ gloss, action }) => (action.startsWith('None') ? gloss : `${gloss} What to do: ${action}`));
}
