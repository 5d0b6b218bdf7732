// The names and comments that the user gives a program, kept as the text of
// an info file (the manual page's INFO FILE) for each program in the
// browser's storage, keyed by a hash of the program's bytes: they last
// across reloads, offline, and whichever file the program comes from. Every
// change is that text analysed again by the program, which says what is
// wrong with it as the command line does; Undo takes the changes back one
// by one.
import { annotate } from './core.js';
import { hex4 } from './text.js';

const prefix = 'meldor-info-';
const earlier = new Map();
const encoder = new TextEncoder();

// The key of the prefixed program `image`: a SHA-256 of the program's bytes
// (where the browser offers it: on HTTPS and localhost), else a hash of
// two 32-bit FNV-1a rounds and the length.
export async function programKey(image) {
  const program = image.subarray(4);
  if (window.crypto && crypto.subtle) {
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', program));
    return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
  }
  let a = 0x811c9dc5;
  let b = 0x01000193;
  for (const byte of program) {
    a = Math.imul(a ^ byte, 0x01000193);
    b = Math.imul(b ^ byte ^ (a >>> 24), 0x01000193);
  }
  return `${program.length}-${(a >>> 0).toString(16)}-${(b >>> 0).toString(16)}`;
}

// The info text kept for the program of `key`, or the empty text.
export function keptInfo(key) {
  try {
    return localStorage.getItem(prefix + key) || '';
  } catch {
    return '';
  }
}

// Keeps `text` for the program of `key`; false when the browser keeps
// nothing for the page.
function keep(key, text) {
  try {
    if (text === '') localStorage.removeItem(prefix + key);
    else localStorage.setItem(prefix + key, text);
    return true;
  } catch {
    return false;
  }
}

// Analyses the program of `result` with the info file `bytes` (UTF-8),
// named `name` in its problems; see core.js.
export const analyseWith = (result, name, bytes) => annotate(result.image, name, bytes);

// Makes `text` the info text of the program of `result` when the program
// takes it: gives the problems, the new analysis (none when a problem was
// fatal) and whether the browser kept the text. `name` names the file in
// the problems; `bytes`, when given, are the file as it was read.
export function changeInfo(result, text, name, bytes = encoder.encode(text)) {
  const answer = analyseWith(result, name, bytes);
  if (!answer.analysis) return answer;
  if (!earlier.has(result.key)) earlier.set(result.key, []);
  earlier.get(result.key).push(result.infoText);
  result.infoText = text;
  return { ...answer, kept: keep(result.key, text) };
}

// Whether a change of the program of `result` can be taken back.
export const canUndo = (result) => Boolean(earlier.get(result.key) && earlier.get(result.key).length > 0);

// Takes back the last change of the program of `result`, as changeInfo.
export function undoInfo(result, name) {
  const text = earlier.get(result.key).pop();
  const answer = analyseWith(result, name, encoder.encode(text));
  if (!answer.analysis) {
    earlier.get(result.key).push(text);
    return answer;
  }
  result.infoText = text;
  return { ...answer, kept: keep(result.key, text) };
}

// The thing that the word of an entry names: an address as its number, a
// cell as the listing writes it, in capitals.
const keyOf = (word) => (/^[0-9a-f]{1,4}$/i.test(word) ? parseInt(word, 16) : word.toUpperCase());

// The info `text` with the entry `keyword` (name or comment) of `thing` (an
// address as a number, or a cell as the listing writes it) set to `value`:
// in the place of the entries it has, else as a line of its own at the end;
// an empty `value` takes them out.
export function withEntry(text, keyword, thing, value) {
  const word = typeof thing === 'number' ? hex4(thing) : thing;
  const key = keyOf(word);
  const lineEnd = text.includes('\r\n') ? '\r\n' : '\n';
  const lines = text.split(/(?<=\n)/).filter((line) => line !== '');
  let placed = value === '';
  const kept = [];
  for (const line of lines) {
    const words = line.trim().split(/\s+/);
    if (words[0] !== keyword || words.length < 2 || keyOf(words[1]) !== key) {
      kept.push(line);
    } else if (!placed) {
      kept.push(`${keyword} ${word} ${value}${line.slice(line.trimEnd().length)}`);
      placed = true;
    }
  }
  if (!placed) {
    if (kept.length > 0 && !kept[kept.length - 1].endsWith('\n')) kept[kept.length - 1] += lineEnd;
    kept.push(`${keyword} ${word} ${value}${lineEnd}`);
  }
  return kept.join('');
}
