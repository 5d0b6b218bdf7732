// Files picked in the page, compared byte for byte with what the command
// line writes.
//
//   node files_test.mjs SITE e2e CASES_DIR        every file-based end-to-end case, plain or annotated
//   node files_test.mjs SITE page EXAMPLES_DIR    several files, names, downloads, copies
//   node files_test.mjs SITE corpus DIR MELDOR    every DAT file of DIR against MELDOR, plain and annotated
import { execFileSync } from 'node:child_process';
import {
  existsSync, readdirSync, readFileSync, statSync, writeFileSync, copyFileSync,
} from 'node:fs';
import { join, resolve } from 'node:path';
import {
  allowClipboard, Check, cp437, launchBrowser, lf, openPage, pickFiles, runChecks, serveSite, shownRun, showView, tempDir,
} from './harness.mjs';

const [siteArg, mode, ...rest] = process.argv.slice(2);
const site = await serveSite(resolve(siteArg));
const browser = await launchBrowser();
const check = new Check(`browser ${mode}`);

// The listing that a case asks for with MELDOR_LISTING: exact (none, or
// empty) or annotated; null for any other (JSON, a value refused) and for a
// case with an info file, which the page does not read from the command
// line's environment.
function styleOfCase(env) {
  if (/^MELDOR_INFO=/m.test(env)) return null;
  const style = /^MELDOR_LISTING=(.*)$/m.exec(env);
  if (!style || style[1] === '') return 'exact';
  return style[1] === 'annotated' ? 'annotated' : null;
}

// The single input file of a case, written out under its name; nothing for
// a case that needs a folder, a setup or a device.
function inputOfCase(caseDir) {
  const filesDir = join(caseDir, 'files');
  if (!existsSync(filesDir) || !existsSync(join(caseDir, 'args'))) return null;
  for (const extra of ['setup', 'cwd', 'stdout']) {
    if (existsSync(join(caseDir, extra))) return null;
  }
  const entries = readdirSync(filesDir, { withFileTypes: true });
  if (entries.length !== 1 || !statSync(join(filesDir, entries[0].name)).isFile()) return null;
  let name = entries[0].name;
  let bytes = readFileSync(join(filesDir, name));
  if (name.endsWith('.hex')) {
    name = name.slice(0, -4);
    bytes = Buffer.from(bytes.toString('latin1').replace(/\s/g, ''), 'hex');
  }
  const dir = tempDir();
  writeFileSync(join(dir, name), bytes);
  return { name, path: join(dir, name) };
}

async function e2eCases(casesDir) {
  const page = await openPage(browser, site.url);
  let listed = 0;
  for (const caseName of readdirSync(casesDir).sort()) {
    const caseDir = join(casesDir, caseName);
    const input = inputOfCase(caseDir);
    const env = existsSync(join(caseDir, 'env')) ? readFileSync(join(caseDir, 'env'), 'utf-8') : '';
    const style = styleOfCase(env);
    if (input === null || style === null) continue;
    ++listed;
    await showView(page, style === 'exact');
    await pickFiles(page, [input.path]);
    const shown = await shownRun(page);
    const expectedListing = readFileSync(join(caseDir, 'expected.stdout'));
    const base = input.name.replace(/\.[^.]*$/, '');
    if (style === 'exact') {
      check.bytes(`${caseName}: download`, shown.download, expectedListing);
      check.equal(`${caseName}: download name`, shown.downloadName, expectedListing.length > 0 ? `${base}.LST` : null);
    } else {
      check.bytes(`${caseName}: annotated download`, shown.annotated, expectedListing);
      check.equal(`${caseName}: annotated download name`, shown.annotatedName, expectedListing.length > 0 ? `${base}.ANN` : null);
    }
    check.equal(`${caseName}: listing panel`, shown.listing, lf(cp437(expectedListing)));
    // The screen names the file as picked; the command line names it as
    // completed from the argument.
    const screenBytes = readFileSync(join(caseDir, 'expected.screen'));
    let screen = /UTF-8/i.test(env) ? screenBytes.toString('utf-8') : cp437(screenBytes);
    const named = screen.match(/Eingabedatei: "(.*)"/);
    if (named) screen = screen.replaceAll(named[1], input.name);
    // The hint on LF line ends points to the page's button below, not to a
    // manual page.
    screen = screen.replace('Umwandlung siehe man meldor', 'Umwandlung siehe unten');
    check.equal(`${caseName}: screen`, shown.screen, screen);
  }
  check.truthy('some cases listed', listed >= 10);
  console.log(`${listed} cases listed in the page`);
  check.equal('page errors', page.errors.join('\n'), '');
}

async function pageBehaviour(examplesDir) {
  const page = await openPage(browser, site.url);
  const demoListing = readFileSync(join(examplesDir, 'DEMO.LST'));

  // Several files at once: one run each, the last one shown, each kept.
  const dir = tempDir();
  copyFileSync(join(examplesDir, 'DEMO.BIN'), join(dir, 'DEMO.BIN'));
  copyFileSync(join(examplesDir, 'DEMO.DAT'), join(dir, 'DEMO.DAT'));
  await pickFiles(page, [join(dir, 'DEMO.BIN'), join(dir, 'DEMO.DAT')]);
  let shown = await shownRun(page);
  check.bytes('DEMO.DAT: download', shown.download, demoListing);
  check.truthy('DEMO.DAT shown last', shown.screen.includes('Eingabedatei: "DEMO.DAT"'));
  const runs = await page.$$eval('#result-list .open', (buttons) => buttons.map((b) => b.textContent));
  check.equal('one result per file', runs.join(','), 'DEMO.BIN,DEMO.DAT');
  await page.click('#result-list li:first-child .open');
  shown = await shownRun(page);
  check.bytes('DEMO.BIN: download', shown.download, demoListing);
  check.equal('DEMO.BIN: download name', shown.downloadName, 'DEMO.LST');

  // The real download: a file of exactly the listing's bytes.
  const downloads = tempDir();
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#download');
  const saved = join(downloads, 'DEMO.LST');
  for (let i = 0; i < 100 && !existsSync(saved); ++i) await new Promise((r) => setTimeout(r, 50));
  check.truthy('the download is saved', existsSync(saved));
  if (existsSync(saved)) check.bytes('the saved download', readFileSync(saved), demoListing);

  // The copy: the listing with its CR LF line ends, as text.
  await allowClipboard(page);
  await page.click('#copy');
  await page.waitForFunction(() => document.querySelector('#copy-note').textContent !== '');
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  check.equal('the copy', copied, cp437(demoListing));

  // Names that the command line would take for a port or complete: here
  // they are the files picked, read as DAT files.
  const names = tempDir();
  // The listing's name: the extension, if there is one, becomes .LST.
  for (const [name, listingName] of [
    ['1', '1.LST'], ['4', '4.LST'], ['PROG', 'PROG.LST'], ['signal_lights.DAT', 'signal_lights.LST'],
    ['v1.2.DAT', 'v1.2.LST'],
  ]) {
    copyFileSync(join(examplesDir, 'DEMO.DAT'), join(names, name));
    await pickFiles(page, [join(names, name)]);
    shown = await shownRun(page);
    check.bytes(`file named ${name}: download`, shown.download, demoListing);
    check.equal(`file named ${name}: download name`, shown.downloadName, listingName);
    check.truthy(`file named ${name}: read as a DAT file`,
      shown.screen.includes(`Eingabedatei: "${name}"\nIch lese die CCBASIC-DAT-Datei "${name}".`));
  }

  // A file dropped onto the page.
  const demoDat = Array.from(readFileSync(join(examplesDir, 'DEMO.DAT')));
  await page.evaluate((bytes) => {
    document.body.dataset.state = 'dropping';
    const dropped = new DataTransfer();
    dropped.items.add(new File([new Uint8Array(bytes)], 'DROPPED.DAT'));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));
  }, demoDat);
  await page.waitForFunction(() => document.body.dataset.state === 'done');
  shown = await shownRun(page);
  check.bytes('dropped file: download', shown.download, demoListing);
  check.equal('dropped file: download name', shown.downloadName, 'DROPPED.LST');

  // A .bin in lower case chooses its reader by name.
  const lower = tempDir();
  copyFileSync(join(examplesDir, 'DEMO.BIN'), join(lower, 'demo.bin'));
  await pickFiles(page, [join(lower, 'demo.bin')]);
  check.bytes('demo.bin: download', (await shownRun(page)).download, demoListing);

  // Keyboard: the file input and the buttons are reached with Tab.
  const focusable = await page.evaluate(() => {
    const reached = [];
    for (const element of document.querySelectorAll('#file, #upload, #download, #copy')) {
      element.focus();
      if (document.activeElement === element) reached.push(element.id);
    }
    return reached.join(',');
  });
  check.equal('focusable controls', focusable, 'file,upload,download,copy');

  // Light and dark: the colours follow the system's choice.
  const colours = [];
  for (const scheme of ['light', 'dark']) {
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
    colours.push(await page.evaluate(() => {
      const style = getComputedStyle(document.querySelector('#listing'));
      return `${style.color} on ${style.backgroundColor}`;
    }));
  }
  check.truthy(`light and dark differ (${colours.join(', ')})`, colours[0] !== colours[1]);

  // Nothing but the site's own files was asked for.
  const siteFiles = ['/', ...readdirSync(site.dir).map((name) => `/${name}`)];
  const foreign = [...new Set(site.requests)].filter((path) => !siteFiles.includes(path));
  check.equal('requests beyond the site', foreign.join(','), '');
  check.equal('page errors', page.errors.join('\n'), '');
}

async function corpus(folder, meldor) {
  const page = await openPage(browser, site.url);
  let count = 0;
  const run = (name, env) => execFileSync(meldor, [name], {
    cwd: folder, env: { LC_ALL: 'C', ...env }, stdio: ['ignore', 'pipe', 'ignore'],
  });
  for (const name of readdirSync(folder).filter((n) => n.endsWith('.DAT')).sort()) {
    ++count;
    const expected = run(name, {});
    const annotated = run(name, { MELDOR_LISTING: 'annotated' });
    await pickFiles(page, [join(folder, name)]);
    const shown = await shownRun(page);
    check.bytes(`${name}: download`, shown.download, expected);
    check.bytes(`${name}: annotated download`, shown.annotated, annotated);
    check.equal(`${name}: annotated listing panel`, shown.listing, lf(cp437(annotated)));
    await showView(page, true);
    check.equal(`${name}: listing panel`, (await shownRun(page)).listing, lf(cp437(expected)));
    await showView(page, false);
    check.truthy(`${name}: Programmende.`, shown.screen.endsWith('Programmende.\n'));
  }
  console.log(`${count} DAT files listed in the page`);
  check.truthy('some DAT files', count > 0);
  check.equal('page errors', page.errors.join('\n'), '');
}

await runChecks(check, browser, site, async () => {
  if (mode === 'e2e') await e2eCases(rest[0]);
  else if (mode === 'page') await pageBehaviour(rest[0]);
  else if (mode === 'corpus') await corpus(rest[0], rest[1]);
  else throw new Error(`unknown mode ${mode}`);
});
