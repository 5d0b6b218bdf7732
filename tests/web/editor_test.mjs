// The page's editor in headless Chromium: Edit turns the annotated view into
// a text, Build assembles it as meldor-as does, marks the errors at their
// lines and shows the new program's listing beside the text. Every file and
// listing is compared byte for byte with what the command line's meldor-as
// and meldor (built for this machine) write for the same text.
//
//   node editor_test.mjs SITE edit EXAMPLES_DIR CASES_DIR NATIVE_DIR      edits, builds, errors, names, file names
//   node editor_test.mjs SITE keyboard EXAMPLES_DIR CASES_DIR NATIVE_DIR  the same by the keyboard, on a phone
import { execFileSync, spawnSync } from 'node:child_process';
import {
  existsSync, readdirSync, readFileSync, writeFileSync,
} from 'node:fs';
import { join, resolve } from 'node:path';
import {
  allowClipboard, Check, cp437, fileOf, importInfo, launchBrowser, lf, openPage, pickFiles, runChecks, serveSite,
  shownRun, statusOf, tempDir,
} from './harness.mjs';

const [siteArg, mode, examplesArg, casesArg, nativeArg] = process.argv.slice(2);
const examplesDir = resolve(examplesArg);
const casesDir = resolve(casesArg);
const native = resolve(nativeArg);
const site = await serveSite(resolve(siteArg));
const browser = await launchBrowser();
const check = new Check(`browser editor ${mode}`);

const caseFile = (name, file) => readFileSync(join(casesDir, name, file));
const demoAnnotated = caseFile('annotated-listing-of-the-demo', 'expected.stdout');
const demoDat = readFileSync(join(examplesDir, 'DEMO.DAT'));

// `text` as a listing file: code page 437 (a character it lacks as "?",
// as Python encodes it), CR LF line ends.
const cp437Bytes = (text) => execFileSync('python3', ['-c',
  'import sys; sys.stdout.buffer.write(sys.stdin.buffer.read().decode("utf-8").replace("\\n", "\\r\\n").encode("cp437", "replace"))'],
{ input: Buffer.from(text, 'utf-8') });

// meldor-as on the listing `bytes` (as PROG.ANN), writing `out`: its status,
// its screen, its error lines and the file it wrote.
function meldorAs(bytes, out) {
  const dir = tempDir();
  writeFileSync(join(dir, 'PROG.ANN'), bytes);
  const run = spawnSync(join(native, 'meldor-as'), ['-o', out, 'PROG.ANN'], { cwd: dir, env: { LC_ALL: 'C' } });
  return {
    status: run.status,
    screen: run.stderr.toString('latin1'),
    errors: cp437(run.stderr).split('\n').filter((line) => line.startsWith('PROG.ANN:')),
    file: existsSync(join(dir, out)) ? readFileSync(join(dir, out)) : null,
  };
}

// The annotated listing that meldor writes of the program `bytes` (a file
// named `name`), with the info file `info` when one is given.
function annotatedListing(name, bytes, info = null) {
  const dir = tempDir();
  writeFileSync(join(dir, name), bytes);
  const env = { LC_ALL: 'C', MELDOR_LISTING: 'annotated' };
  if (info !== null) {
    writeFileSync(join(dir, 'PROG.info'), info);
    env.MELDOR_INFO = 'PROG.info';
  }
  // A name without an extension ends in a dot, which keeps meldor from
  // adding .DAT.
  return spawnSync(join(native, 'meldor'), [name.includes('.') ? name : `${name}.`], { cwd: dir, env }).stdout;
}

const textOf = (page) => page.$eval('#text', (text) => text.value);
const shownIds = (page, ids) => page.evaluate((all) => all
  .filter((id) => document.getElementById(id).getClientRects().length > 0).join(','), ids);

// Puts the caret on the first `old` of the text, selected, and types
// `typed` in its place (Delete when it is empty).
async function replaceText(page, old, typed) {
  const found = await page.$eval('#text', (text, wanted) => {
    const at = text.value.indexOf(wanted);
    text.focus();
    if (at >= 0) text.setSelectionRange(at, at + wanted.length);
    return at;
  }, old);
  if (found < 0) throw new Error(`the text holds no ${old}`);
  if (typed === '') await page.keyboard.press('Delete');
  else await page.keyboard.type(typed);
}

// The number of the line of the text that holds `wanted` first.
const lineHolding = async (page, wanted) => (await textOf(page)).split(wanted)[0].split('\n').length;

// The lines whose numbers the marks of errors cover, from the line
// numbers beside the text.
const markedLines = (page) => page.evaluate(() => {
  const numbers = document.querySelector('#numbers').firstChild;
  const boxes = [];
  let at = 0;
  for (const number of numbers.data.split('\n')) {
    const range = document.createRange();
    range.setStart(numbers, at);
    range.setEnd(numbers, at + number.length);
    boxes.push(range.getBoundingClientRect());
    at += number.length + 1;
  }
  return [...document.querySelectorAll('.error-mark')].map((mark) => {
    const box = mark.getBoundingClientRect();
    const middle = (box.top + box.bottom) / 2;
    return boxes.findIndex((line) => line.top <= middle && middle < line.bottom) + 1;
  }).join(',');
});

// Presses Build (or Ctrl+Enter in the text, with `keys`) and waits for its
// word in the live region. Gives what it said, the errors listed, the
// program offered and the file saved in the downloads, and the text built
// as the annotated listing's download offers it.
async function build(page, { keys = false } = {}) {
  const downloads = tempDir();
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, browserContextId: page.browserContext().id });
  await page.evaluate(() => { document.querySelector('#status').textContent = ''; });
  if (keys) {
    await page.keyboard.down('Control');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Control');
  } else {
    await page.click('#build');
  }
  await page.waitForFunction(() => document.querySelector('#status').textContent !== '');
  const seen = await page.evaluate(async () => {
    const blobOf = async (id) => Array.from(new Uint8Array(await document.getElementById(id).blob.arrayBuffer()));
    const built = document.querySelector('#built');
    return {
      status: document.querySelector('#status').textContent,
      errors: [...document.querySelectorAll('#error-list button')].map((button) => button.textContent),
      errorsShown: document.querySelector('#build-errors').getClientRects().length > 0,
      listing: await blobOf('download-annotated'),
      built: built.hidden ? null : {
        heading: document.querySelector('#built-heading').textContent,
        name: document.querySelector('#download-built').download,
        file: await blobOf('download-built'),
        listing: document.querySelector('#built-listing').textContent,
        problems: document.querySelector('#built-problems').textContent,
      },
    };
  });
  if (seen.built) {
    const saved = join(downloads, seen.built.name);
    for (let i = 0; i < 100 && !existsSync(saved); ++i) await new Promise((done) => { setTimeout(done, 50); });
    seen.saved = existsSync(saved) ? readFileSync(saved) : null;
  } else {
    await new Promise((done) => { setTimeout(done, 300); });
  }
  seen.downloads = readdirSync(downloads).join(',');
  return seen;
}

// Checks that the build `built` of the text `text` is what meldor-as makes
// of that text, file `name`: the text's download, the file offered and
// saved, and the new program's listing (what meldor lists of the file with
// the info file `info`).
function checkBuild(what, built, text, name, info = null) {
  check.bytes(`${what}: the download of the text`, built.listing, cp437Bytes(text));
  const expected = meldorAs(cp437Bytes(text), name);
  check.equal(`${what}: meldor-as builds it`, `${expected.status} ${expected.errors.join('|')}`, '0 ');
  if (!built.built || !expected.file) {
    check.truthy(`${what}: built (${built.status}; ${built.errors.join('|')})`, false);
    return;
  }
  check.equal(`${what}: the file's name`, built.built.name, name);
  check.bytes(`${what}: the file, as meldor-as writes it`, built.built.file, expected.file);
  check.bytes(`${what}: the file saved`, built.saved || [], expected.file);
  const size = /Es wurden (\d+) Byte/.exec(expected.screen)[1];
  check.equal(`${what}: the new listing's heading`, built.built.heading, `The listing of the new ${name} (${size} bytes)`);
  check.equal(`${what}: the new listing`, built.built.listing, lf(cp437(annotatedListing(name, expected.file, info))));
}

const exportOf = (page) => page.evaluate(async () => new TextDecoder().decode(await document.querySelector('#export').blob.arrayBuffer()));

// Edit of the demo: the text, unchanged and built; changed (a constant, a
// longer PRINT text, a line put in, a character that code page 437 lacks)
// and built as meldor-as builds it; errors marked at their lines, the marks
// moving with their lines; the new listing beside the text; the text kept
// when the view comes back.
async function editTheDemo() {
  const page = await openPage(browser, site.url);
  await page.setViewport({ width: 1280, height: 800 });
  await allowClipboard(page);
  await pickFiles(page, [fileOf('DEMO.DAT', demoDat)]);
  check.equal('before Edit: the editor', await shownIds(page, ['editor', 'edit-text']), 'edit-text');
  await page.click('#edit-text');
  check.equal('Edit: the text is the annotated listing', await textOf(page), lf(cp437(demoAnnotated)));
  check.equal('Edit: the editor in the place of the view', await shownIds(page,
    ['editor', 'listing-box', 'find', 'notes', 'exact', 'download', 'copy', 'download-annotated', 'copy-annotated', 'built', 'build-errors']),
  'editor,download-annotated,copy-annotated');
  check.equal('Edit: pressed', await page.$eval('#edit-text', (button) => button.getAttribute('aria-pressed')), 'true');
  check.equal('Edit: the button of the build', await page.$eval('#build', (button) => button.textContent), 'Build DEMO.DAT');

  let built = await build(page);
  checkBuild('unchanged', built, lf(cp437(demoAnnotated)), 'DEMO.DAT');
  check.bytes('unchanged: the demo\'s DAT file', built.built ? built.built.file : [], demoDat);
  check.equal('unchanged: said', built.status, 'Built DEMO.DAT, 130 bytes, the program as it was; its listing is shown.');
  check.bytes('unchanged: the download of the text is the annotated listing', built.listing, demoAnnotated);
  await page.click('#copy-annotated');
  await page.waitForFunction(() => document.querySelector('#copy-note').textContent !== '');
  check.equal('the copy of the text', await page.evaluate(() => navigator.clipboard.readText()), cp437(demoAnnotated));
  check.equal('the copy: said', await page.$eval('#copy-note', (note) => note.textContent), 'Copied the edited listing of DEMO.DAT.');
  const boxes = await page.evaluate(() => Object.fromEntries(['text-box', 'built'].map((id) => {
    const box = document.getElementById(id).getBoundingClientRect();
    return [id, { left: box.left, right: box.right, top: box.top }];
  })));
  check.truthy(`the new listing beside the text (${JSON.stringify(boxes)})`, boxes.built.left >= boxes['text-box'].right);

  // Changes, one after the other, each built.
  for (const [what, old, typed] of [
    ['a constant', 'PUSH.B 3', 'PUSH.B 4'],
    ['a PRINT text made longer', 'PRINT "Zeit ",0', 'PRINT "Die Zeit: ",0'],
    ['a line put in', 'L0016:\n', 'PRINT "Start",13,10\nL0016:\n'],
    ['a character that code page 437 lacks', '"Fertig"', '"Fertig \u20ac"'],
  ]) {
    await replaceText(page, old, typed);
    built = await build(page);
    checkBuild(what, built, await textOf(page), 'DEMO.DAT');
  }

  // Errors: each marked at its line and listed as meldor-as writes it;
  // nothing is built, nothing downloaded, the last build's listing goes.
  await replaceText(page, 'SLOWMODE OFF', 'SLOWMOD OFF');
  await replaceText(page, 'PUSH MINUTE', 'PUSH 40000');
  await replaceText(page, 'GOSUB SUB_0071', 'GOSUB Nirgends');
  const lines = [await lineHolding(page, 'SLOWMOD '), await lineHolding(page, 'PUSH 40000'), await lineHolding(page, 'Nirgends')];
  // The download and the copy of a text not built are the text as it stands.
  const downloads = tempDir();
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#download-annotated');
  const saved = join(downloads, 'DEMO.ANN');
  for (let i = 0; i < 100 && !existsSync(saved); ++i) await new Promise((done) => { setTimeout(done, 50); });
  check.bytes('the download of the text as it stands', existsSync(saved) ? readFileSync(saved) : [], cp437Bytes(await textOf(page)));
  await page.$eval('#copy-note', (note) => { note.textContent = ''; });
  await page.click('#copy-annotated');
  await page.waitForFunction(() => document.querySelector('#copy-note').textContent !== '');
  check.equal('the copy of the text as it stands', await page.evaluate(() => navigator.clipboard.readText()), cp437(cp437Bytes(await textOf(page))));
  built = await build(page);
  const expected = meldorAs(cp437Bytes(await textOf(page)), 'DEMO.DAT');
  check.equal('errors: meldor-as refuses the text', expected.status, 1);
  check.equal('errors: listed as meldor-as writes them', built.errors.join('\n'),
    expected.errors.map((line) => line.replace(/^PROG\.ANN:(\d+): /, 'Line $1: ')).join('\n'));
  check.equal('errors: their lines', expected.errors.map((line) => line.split(':')[1]).join(','), lines.join(','));
  check.equal('errors: marked at their lines', await markedLines(page), lines.join(','));
  check.truthy('errors: the text shows all its lines', await page.$eval('#text', (text) => text.scrollHeight <= text.clientHeight + 1 &&
    text.rows === text.value.split('\n').length));
  check.equal('errors: said', built.status, `DEMO.DAT not built: 3 errors, the first in line ${lines[0]}: unbekannter Befehl SLOWMOD`);
  check.equal('errors: no program', `${built.built} ${built.downloads}`, 'null ');
  check.equal('errors: shown', await shownIds(page, ['build-errors', 'built']), 'build-errors');

  // The marks move with their lines: a line put in before them, the line
  // of the second taken out.
  await page.$eval('#text', (text) => {
    text.focus();
    text.setSelectionRange(0, 0);
  });
  await page.keyboard.type('PRINT 13,10\n');
  check.equal('a line put in: the marks move', await markedLines(page), lines.map((line) => line + 1).join(','));
  check.equal('a line put in: the list follows', (await page.$$eval('#error-list button', (buttons) => buttons.map((b) => b.textContent.split(':')[0]))).join(','),
    lines.map((line) => `Line ${line + 1}`).join(','));
  await replaceText(page, '0023: 1c 05       PUSH 40000\n', '');
  check.equal('a line taken out: its mark goes, the others move', await markedLines(page), `${lines[0] + 1},${lines[2]}`);
  await replaceText(page, 'SLOWMOD OFF', 'SLOWMODE OFF');
  await replaceText(page, 'GOSUB Nirgends', 'GOSUB SUB_0071');
  built = await build(page);
  checkBuild('mended', built, await textOf(page), 'DEMO.DAT');
  check.equal('mended: no marks, no list', `${await markedLines(page)}|${await shownIds(page, ['build-errors'])}`, '|');

  // The view again: the program's own listing; the text stays as it was
  // left, until all changes are taken back.
  const edited = await textOf(page);
  await page.click('#edit-text');
  check.equal('the view again: the listing of the program', (await shownRun(page)).listing, lf(cp437(demoAnnotated)));
  check.bytes('the view again: its download', (await shownRun(page)).annotated, demoAnnotated);
  await page.click('#edit-text');
  check.equal('Edit again: the text as it was left', await textOf(page), edited);
  await page.click('#revert');
  check.equal('taken back: the annotated listing', await textOf(page), lf(cp437(demoAnnotated)));

  // More than 20 errors: 20 listed, every one marked.
  await page.$eval('#text', (text) => text.select());
  await page.keyboard.type('FOO\n'.repeat(25));
  built = await build(page);
  check.equal('25 errors: 20 listed', built.errors.length, 20);
  check.equal('25 errors: the others said', await page.$eval('#more-errors', (note) => note.textContent), '5 more are marked in the text.');
  check.equal('25 errors: all marked', await markedLines(page), Array.from({ length: 25 }, (_, i) => i + 1).join(','));
  check.equal('page errors', page.errors.join('\n'), '');
  await page.close();
}

// A program whose PRINT text holds every byte from 32 to 255 but the
// double quote: the text shows them as the characters of code page 437 and
// gives every one back.
const allBytesProgram = Buffer.from([0, 0, 0, 0, 0x1f,
  ...Array.from({ length: 224 }, (_, i) => 32 + i).filter((byte) => byte !== 34), 0, 0xff]);

// A program with the remarks that the listing writes itself: a line that
// nothing reaches, one cut off by the table after it, a table that reads as
// a text.
const remarksProgram = Buffer.from([0, 0, 0, 0, 0x58, 0x00, 0x0d, 0xff, 0x05, 0x00, 0x04, 0x03, 0x00,
  ...Buffer.from('Hallo!!!', 'latin1')]);

// The file that Build writes, by the name of the file edited: a .BIN file
// stays one, CODE.TXT stays CODE.TXT, any other becomes a DAT file; every
// character of code page 437 comes back as its byte; the remarks that the
// listing writes itself are no comments of the user, and a comment put
// beside them is.
async function fileNames() {
  const page = await openPage(browser, site.url);
  const demoBin = readFileSync(join(examplesDir, 'DEMO.BIN'));
  const codeTxt = `${Array.from(demoBin.subarray(4)).map((byte) => `${byte} `).join('')}\r\n`;
  for (const [picked, bytes, name] of [
    ['DEMO.BIN', demoBin, 'DEMO.BIN'],
    ['demo.bin', demoBin, 'demo.bin'],
    ['CODE.TXT', Buffer.from(codeTxt, 'latin1'), 'CODE.TXT'],
    ['PROG', demoDat, 'PROG.DAT'],
    ['PROG.TXT', demoDat, 'PROG.DAT'],
    ['BYTES.BIN', allBytesProgram, 'BYTES.BIN'],
    ['REMARKS.BIN', remarksProgram, 'REMARKS.BIN'],
  ]) {
    await pickFiles(page, [fileOf(picked, bytes)]);
    const listing = annotatedListing(picked, bytes);
    await page.click('#edit-text');
    check.equal(`${picked}: the text`, await textOf(page), lf(cp437(listing)));
    const built = await build(page);
    checkBuild(picked, built, await textOf(page), name);
    check.bytes(`${picked}: the download of the text`, built.listing, listing);
    if (name.endsWith('.BIN') || name.endsWith('.bin')) check.bytes(`${picked}: the program as it was`, built.built ? built.built.file : [], bytes);
  }
  await replaceText(page, 'GOSUB 0004 ; unreached', 'GOSUB 0004 ; unreached; nie erreicht');
  checkBuild('a comment beside the listing\'s remarks', await build(page), await textOf(page), 'REMARKS.BIN', 'comment 0008 nie erreicht\n');
  check.equal('page errors', page.errors.join('\n'), '');
  await page.close();
}

// The names, comments and overrides that the text carries go with the new
// program, kept for its bytes; the program edited keeps its own.
async function namesCarried() {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, site.url);
  await page.setViewport({ width: 1280, height: 800 });
  const info = `${caseFile('info-file-names-and-comments-in-the-annotated-listing', join('files', 'DEMO.info'))}table 007e bytes\n`;
  await pickFiles(page, [fileOf('DEMO.DAT', demoDat)]);
  await importInfo(page, fileOf('DEMO.info', info));
  const named = annotatedListing('DEMO.DAT', demoDat, info);
  check.bytes('the names imported', (await shownRun(page)).annotated, named);
  await page.click('#edit-text');
  check.equal('Edit: the text with the names', await textOf(page), lf(cp437(named)));
  await replaceText(page, '0004: 48 05       BAUD 5\n', 'PRINT "Start",13,10\n0004: 48 05       BAUD 5\n');
  await replaceText(page, 'PUSH.B 3', 'PUSH.B 4');
  // A character beyond the Basic Multilingual Plane in a comment: one "?"
  // in the download of the text, as in the new listing.
  await replaceText(page, 'aufs LCD', 'aufs LCD \u{1F552}');
  // The line put in has 9 bytes: every line after it is 9 bytes on.
  const carried = 'name BYTE[1] Z\u00e4hler\nname 001f Anzeige\ncomment 0030 Z\u00e4hlerstand aufs LCD \u{1F552}\nname 007a Blinken\ntable 0087 bytes\n';
  const built = await build(page);
  checkBuild('with names', built, await textOf(page), 'DEMO.DAT', carried);
  const commented = '0030: 59 07 5a .. LCDPRINT "Z\u00e4hler ",0 ; Z\u00e4hlerstand aufs LCD ?\n';
  check.truthy('with names: in the new listing', built.built && built.built.listing.includes(commented) &&
    built.built.listing.includes('GOSUB Blinken') && built.built.listing.includes('TABLEBYTE '));
  check.truthy('with names: the comment downloaded as in the new listing', lf(cp437(built.listing)).includes('LCDPRINT "Z\u00e4hler ",0 ; Z\u00e4hlerstand aufs LCD ?\n'));

  // The new program listed as a result of its own: its names are those the
  // text carried.
  await page.evaluate(() => { document.body.dataset.state = 'listing'; });
  await page.click('#list-built');
  await page.waitForFunction(() => document.body.dataset.state === 'done');
  const listed = await shownRun(page);
  check.equal('listed: its heading', await page.$eval('#shown-name', (heading) => heading.textContent), 'DEMO.DAT (built)');
  check.equal('listed: its names', listed.listing, built.built ? built.built.listing : '');
  check.equal('listed: its info file', await exportOf(page), carried);
  check.equal('listed: not in the editor', await shownIds(page, ['editor', 'listing-box']), 'listing-box');
  await page.click('#result-list li:first-child .open');
  check.equal('the program edited: still in the editor', await shownIds(page, ['editor', 'listing-box']), 'editor');
  await page.click('#edit-text');
  check.equal('the program edited: its info file as it was', await exportOf(page), info);
  check.bytes('the program edited: its listing as it was', (await shownRun(page)).annotated, named);
  check.equal('page errors', page.errors.join('\n'), '');
  await page.close();
  await context.close();
}

// By the keyboard alone, on a phone: Tab to Edit, the text, Ctrl+Enter to
// build, Shift+Tab to the errors and Enter to take the caret to the line
// of one, the new listing below the text and brought into view, Tab along
// its controls; the caret in view at the end of a long text; touch targets
// and no sideways scroll.
async function keyboard() {
  const page = await openPage(browser, site.url);
  await page.setViewport({ width: 390, height: 844 });
  await pickFiles(page, [fileOf('DEMO.DAT', demoDat)]);
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
  let tabs = 0;
  while ((await focused()) !== 'edit-text' && tabs < 20) {
    await page.keyboard.press('Tab');
    ++tabs;
  }
  check.equal('Tab reaches Edit', await focused(), 'edit-text');
  await page.keyboard.press('Enter');
  check.equal('Enter on Edit: the caret at the start of the text', await page.evaluate(() => `${document.activeElement.id} ${document.activeElement.selectionStart}`), 'text 0');
  const session = await page.createCDPSession();
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  check.truthy('the text has its name', nodes.some((node) => node.role.value === 'textbox' && node.name && node.name.value === 'The annotated listing to change'));

  await page.keyboard.type('FOO\n');
  let built = await build(page, { keys: true });
  check.equal('Ctrl+Enter: built, with an error', built.status, 'DEMO.DAT not built: 1 error, the first in line 1: unbekannter Befehl FOO');
  check.equal('Ctrl+Enter: the focus stays in the text', await focused(), 'text');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  check.equal('Shift+Tab: the error', await focused(), 'Line 1: unbekannter Befehl FOO');
  await page.keyboard.press('Enter');
  check.equal('Enter on the error: its line selected in the text', await page.evaluate(() => {
    const text = document.activeElement;
    return `${text.id} ${text.value.slice(text.selectionStart, text.selectionEnd)}`;
  }), 'text FOO');
  check.equal('Enter on the error: said', await statusOf(page), 'Line 1: unbekannter Befehl FOO');

  await page.keyboard.type('PRINT "Hallo",13,10');
  await page.$eval('#build', (button) => button.scrollIntoView({ block: 'start' }));
  built = await build(page, { keys: true });
  checkBuild('by the keyboard', built, await textOf(page), 'DEMO.DAT');
  const layout = await page.evaluate(() => {
    const text = document.querySelector('#text-box').getBoundingClientRect();
    const heading = document.querySelector('#built-heading').getBoundingClientRect();
    const listing = document.querySelector('#built-listing').getBoundingClientRect();
    return { below: heading.top >= text.bottom, inView: heading.top >= 0 && listing.top < window.innerHeight / 2 };
  });
  check.truthy('on a phone: the new listing below the text', layout.below);
  check.truthy('on a phone: the new listing brought up into view', layout.inView);
  await page.focus('#text');
  const order = [];
  for (let i = 0; i < 3; ++i) {
    await page.keyboard.press('Tab');
    order.push(await focused());
  }
  check.equal('Tab from the text: the new program\'s controls', order.join(','), 'download-built,list-built,built-listing');

  // The phone: nothing scrolls sideways, every control is a touch target,
  // the text is large enough that the browser does not zoom into it.
  const phone = await page.evaluate(() => ({
    sideways: document.documentElement.scrollWidth > window.innerWidth,
    small: [...document.querySelectorAll('#output button, #output a')].filter((element) => {
      const box = element.getBoundingClientRect();
      return element.getClientRects().length > 0 && (box.width < 24 || box.height < 24);
    }).map((element) => element.id || element.textContent),
    fontSize: parseFloat(getComputedStyle(document.querySelector('#text')).fontSize),
  }));
  check.equal('on a phone: scrolls sideways', phone.sideways, false);
  check.equal('on a phone: controls smaller than 24 by 24 px', phone.small.join(', '), '');
  check.truthy(`on a phone: the text's size (${phone.fontSize} px)`, phone.fontSize >= 16);

  // The caret at the end of the text is in view.
  await page.focus('#text');
  await page.keyboard.down('Control');
  await page.keyboard.press('End');
  await page.keyboard.up('Control');
  check.truthy('Ctrl+End: the last line in view', await page.evaluate(() => {
    const box = document.querySelector('#text-box');
    const text = document.querySelector('#text');
    const style = getComputedStyle(text);
    const middle = text.getBoundingClientRect().top + parseFloat(style.paddingTop) + (text.rows - 0.5) * parseFloat(style.lineHeight);
    const outer = box.getBoundingClientRect();
    return box.scrollTop > 0 && middle >= Math.max(0, outer.top) && middle <= Math.min(window.innerHeight, outer.top + box.clientHeight);
  }));

  // Enter on Edit again: the view comes back.
  await page.focus('#edit-text');
  await page.keyboard.press('Enter');
  check.equal('Enter on Edit again: the view', await shownIds(page, ['editor', 'listing-box']), 'listing-box');
  check.equal('page errors', page.errors.join('\n'), '');
  await page.close();
}

await runChecks(check, browser, site, async () => {
  if (mode === 'edit') {
    await editTheDemo();
    await fileNames();
    await namesCarried();
  } else if (mode === 'keyboard') {
    await keyboard();
  } else {
    throw new Error(`unknown mode ${mode}`);
  }
});
