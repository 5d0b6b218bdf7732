// The page as a user meets it, in headless Chromium.
//
//   node page_test.mjs SITE view EXAMPLES_DIR     the answer in view, failures, phone widths, results
//   node page_test.mjs SITE links EXAMPLES_DIR    links between lines, Back, the fragment, search
//   node page_test.mjs SITE access EXAMPLES_DIR   the accessibility tree, live region, print, contrast
//   node page_test.mjs SITE start EXAMPLES_DIR    a start that cannot load the program
//   node page_test.mjs SITE offline EXAMPLES_DIR  a reload without network, and the security policy
import { copyFileSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  Check, cp437, launchBrowser, openPage, pickFiles, runChecks, serveSite, shownRun, tempDir,
} from './harness.mjs';

const [siteArg, mode, examplesArg] = process.argv.slice(2);
const siteDir = resolve(siteArg);
const examplesDir = resolve(examplesArg);
const site = await serveSite(siteDir);
const browser = await launchBrowser();
const check = new Check(`browser ${mode}`);
const demoListing = readFileSync(join(examplesDir, 'DEMO.LST'));

// A file `name` with `bytes` in a folder of its own.
function fileOf(name, bytes) {
  const path = join(tempDir(), name);
  writeFileSync(path, bytes);
  return path;
}
const demoDat = (name) => fileOf(name, readFileSync(join(examplesDir, 'DEMO.DAT')));

// Whether the element of `selector` lies wholly inside the viewport.
const inView = (page, selector) => page.$eval(selector, (element) => {
  const box = element.getBoundingClientRect();
  return box.top >= 0 && box.bottom <= window.innerHeight && box.height > 0;
});

async function answerInView() {
  const badDat = fileOf('BAD.DAT', 'hello\r\n');
  const longName = `${'N'.repeat(251)}.DAT`;
  for (const [width, height] of [[1280, 800], [390, 844], [320, 640]]) {
    const page = await openPage(browser, site.url);
    await page.setViewport({ width, height });
    const at = `${width}x${height}`;
    const fits = async (what) => {
      const sizes = await page.evaluate(() => {
        const screen = document.querySelector('#screen');
        return [document.documentElement.scrollWidth, window.innerWidth, screen.scrollWidth, screen.clientWidth];
      });
      check.truthy(`${at} ${what}: page ${sizes[0]} px wide on ${sizes[1]} px`, sizes[0] <= sizes[1]);
      check.truthy(`${at} ${what}: screen messages ${sizes[2]} px wide in ${sizes[3]} px`, sizes[2] <= sizes[3]);
    };
    await fits('before a file');

    // A pick and a drop: the newest result in view, its heading focused.
    await pickFiles(page, [demoDat('DEMO.DAT')]);
    check.truthy(`${at} pick: heading in view`, await inView(page, '#shown-name'));
    check.equal(`${at} pick: focus`, await page.evaluate(() => document.activeElement.id), 'shown-name');
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.evaluate((bytes) => {
      document.body.dataset.state = 'dropping';
      const dropped = new DataTransfer();
      dropped.items.add(new File([new Uint8Array(bytes)], 'DROPPED.DAT'));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));
    }, Array.from(readFileSync(join(examplesDir, 'DEMO.DAT'))));
    await page.waitForFunction(() => document.body.dataset.state === 'done');
    check.truthy(`${at} drop: heading in view`, await inView(page, '#shown-name'));
    check.equal(`${at} drop: heading`, await page.$eval('#shown-name', (h) => h.textContent), 'DROPPED.DAT');
    check.equal(`${at} drop: focus`, await page.evaluate(() => document.activeElement.id), 'shown-name');
    if (width >= 1280) {
      const boxes = await page.evaluate(() => Object.fromEntries(['results', 'listing', 'screen'].map((id) => {
        const box = document.getElementById(id).getBoundingClientRect();
        return [id, { left: box.left, right: box.right, top: box.top, bottom: box.bottom }];
      })));
      check.truthy(`${at}: the results beside the listing`, boxes.results.right <= boxes.listing.left);
      check.truthy(`${at}: the screen above the listing`, boxes.screen.bottom <= boxes.listing.top);
    }

    // A failure: marked in the list and the heading, explained, no download.
    await pickFiles(page, [badDat]);
    const failed = await page.evaluate(() => ({
      heading: document.querySelector('#shown-name').textContent,
      item: document.querySelector('#result-list li:last-child').className,
      itemText: document.querySelector('#result-list li:last-child .open').textContent,
      gloss: document.querySelector('#glosses').textContent,
      offered: ['download', 'copy', 'find'].filter((id) => !document.getElementById(id).hidden).join(','),
    }));
    check.equal(`${at} failure: heading`, failed.heading, 'BAD.DAT: failed');
    check.equal(`${at} failure: list`, `${failed.item} ${failed.itemText}`, 'failed BAD.DAT (failed)');
    check.truthy(`${at} failure: gloss (${failed.gloss})`,
      failed.gloss.includes('Wrong file format') && failed.gloss.includes('What to do: Check that the file'));
    check.equal(`${at} failure: nothing offered`, failed.offered, '');
    check.truthy(`${at} failure: heading in view`, await inView(page, '#shown-name'));
    await fits('a failure');

    // Long names and long messages wrap.
    await pickFiles(page, [demoDat(longName), fileOf('CODE.TXT', '1 2 x 3 \r\n')]);
    check.truthy(`${at}: the long message shown`,
      (await shownRun(page)).screen.includes('Falsches Dateiformat, da unbekannte Zeichen vorhanden!'));
    await fits('a long name and a long message');
    await page.click('#result-list li:nth-last-child(2) .open');
    check.equal(`${at}: the long name's listing`, (await shownRun(page)).downloadName, `${'N'.repeat(251)}.LST`);
    await fits('a long name shown');
    check.equal(`${at}: page errors`, page.errors.join('\n'), '');
    await page.close();
  }

  // The copy says what it did, and that it failed.
  {
    const page = await openPage(browser, site.url);
    await page.browserContext().overridePermissions(site.url.replace(/\/$/, ''), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    await pickFiles(page, [demoDat('DEMO.DAT')]);
    await page.click('#copy');
    await page.waitForFunction(() => document.querySelector('#copy-note').textContent !== '');
    check.equal('copy: note', await page.$eval('#copy-note', (n) => n.textContent), 'Copied the listing of DEMO.DAT.');
    check.equal('copy: text', await page.evaluate(() => navigator.clipboard.readText()), cp437(demoListing));
    await page.evaluate(() => {
      navigator.clipboard.writeText = () => Promise.reject(new DOMException('Write permission denied.', 'NotAllowedError'));
    });
    await page.click('#copy');
    await page.waitForFunction(() => document.querySelector('#copy-note').textContent.startsWith('Not'));
    check.equal('copy refused: note', await page.$eval('#copy-note', (n) => n.textContent),
      'Not copied: Write permission denied.');
    await page.close();
  }

  // The results: at most 20 kept, the oldest dropped with a word; removed
  // one by one or all at once.
  {
    const page = await openPage(browser, site.url);
    const dir = tempDir();
    const paths = [];
    for (let i = 1; i <= 22; ++i) {
      const path = join(dir, `P${String(i).padStart(2, '0')}.DAT`);
      copyFileSync(join(examplesDir, 'DEMO.DAT'), path);
      paths.push(path);
    }
    await pickFiles(page, paths);
    const names = () => page.$$eval('#result-list .open', (buttons) => buttons.map((b) => b.textContent).join(','));
    check.equal('bound: the newest 20 kept', await names(), paths.slice(2).map((p) => p.slice(-7)).join(','));
    check.equal('bound: says so', await page.$eval('#results-note', (note) => note.textContent),
      'P02.DAT was removed: the page keeps the newest 20 results.');
    await page.click('#result-list li:last-child .remove');
    check.equal('remove one: the shown one goes', await names(), paths.slice(2, 21).map((p) => p.slice(-7)).join(','));
    check.equal('remove one: the newest shown', await page.$eval('#shown-name', (h) => h.textContent), 'P21.DAT');
    await page.click('#remove-all');
    check.equal('remove all', await names(), '');
    check.truthy('remove all: nothing shown', await page.$eval('#output', (o) => o.hidden));
    check.equal('results: page errors', page.errors.join('\n'), '');
    await page.close();
  }
}

// A program whose first line jumps far ahead: GOTO 0134 at 0004, NOPs up to
// 0133, END at 0134, and a GOSUB 0134 behind it, which never runs and so
// leads nowhere.
const jumpProgram = Buffer.from([0, 0, 0, 0, 0x03, 0x01, 0x34, ...Array(0x134 - 7).fill(0), 0xff, 0x05, 0x01, 0x34]);

async function links() {
  const page = await openPage(browser, site.url);
  await page.setViewport({ width: 1280, height: 600 });
  await pickFiles(page, [fileOf('JUMPS.BIN', jumpProgram)]);
  const shown = await shownRun(page);
  check.truthy('the listing as text', shown.listing.startsWith('0004: 03 01 34    GOTO 0134\n0007: 00'));
  const linksFound = await page.$$eval('#listing a', (found) => found.map((a) => `${a.parentElement.dataset.line}>${a.getAttribute('href')}`).join(','));
  check.equal('links', linksFound, '0004>#0134');
  check.equal('the target marked with its sources', await page.$eval('[data-line="0134"]',
    (line) => `${line.className}${line.dataset.from}`), 'line target  \u2190 0004');

  await page.$eval('[data-line="0004"] a', (link) => link.scrollIntoView({ block: 'center' }));
  await page.click('[data-line="0004"] a');
  check.equal('click: fragment', await page.evaluate(() => location.hash), '#0134');
  check.truthy('click: target in view', await inView(page, '[data-line="0134"]'));
  check.truthy('click: the link left behind', !(await inView(page, '[data-line="0004"]')));
  await page.goBack();
  await page.waitForFunction(() => location.hash === '');
  check.truthy('Back: the link line in view again', await inView(page, '[data-line="0004"]'));
  await page.goForward();
  await page.waitForFunction(() => location.hash === '#0134');
  check.truthy('Forward: target in view', await inView(page, '[data-line="0134"]'));

  // A shared link to a line: the fragment names it.
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.evaluate(() => { location.hash = '#0100'; });
  await page.waitForFunction(() => {
    const box = document.querySelector('#listing').getBoundingClientRect();
    return box.top < 0;
  });
  check.equal('fragment: the line in view', await page.evaluate(() => {
    const range = CSS.highlights.get('current-line').values().next().value;
    const box = range.getBoundingClientRect();
    return box.top >= 0 && box.bottom <= window.innerHeight ? range.toString() : `out of view: ${range}`;
  }), '0100: 00          NOP');

  // Search: an address, a mnemonic, a text, one match after the other.
  const search = async (text, key) => {
    if (text !== null) {
      await page.$eval('#search', (input) => { input.value = ''; });
      await page.type('#search', text);
    }
    if (key === 'Shift+Enter') {
      await page.keyboard.down('Shift');
      await page.keyboard.press('Enter');
      await page.keyboard.up('Shift');
    } else if (key) {
      await page.keyboard.press(key);
    }
    return page.evaluate(() => {
      const highlight = CSS.highlights.get('current-line');
      const range = highlight && highlight.values().next().value;
      const box = range && range.getBoundingClientRect();
      const seen = box && box.top >= 0 && box.bottom <= window.innerHeight;
      return `${document.querySelector('#search-note').textContent} ${seen ? range.toString().slice(0, 4) : 'not in view'}`;
    });
  };
  check.equal('search an address', await search('00f0'), 'Line 00f0: 1 of 1. 00f0');
  check.equal('search a mnemonic', await search('gosub'), 'Line 0135: 1 of 1. 0135');
  check.equal('search a text', await search('0134'), 'Line 0134: 2 of 3. 0134');
  check.equal('search: the next', await search(null, 'Enter'), 'Line 0135: 3 of 3. 0135');
  check.equal('search: round again', await search(null, 'Enter'), 'Line 0004: 1 of 3. 0004');
  check.equal('search: back', await search(null, 'Shift+Enter'), 'Line 0135: 3 of 3. 0135');
  check.equal('search: nothing', await search('XYZ'), 'Not found. 0135');
  // A new listing starts without the old fragment.
  await pickFiles(page, [demoDat('DEMO.DAT')]);
  check.equal('a new listing: no fragment', await page.evaluate(() => location.hash), '');
  check.equal('page errors', page.errors.join('\n'), '');
  await page.close();

  // A page opened with a fragment shows that line of the first listing.
  const shared = await openPage(browser, `${site.url}#0100`);
  await pickFiles(shared, [fileOf('JUMPS.BIN', jumpProgram)]);
  check.truthy('a shared line: in view', await shared.evaluate(() => {
    const range = CSS.highlights.get('current-line').values().next().value;
    const box = range.getBoundingClientRect();
    return range.toString().startsWith('0100') && box.top >= 0 && box.bottom <= window.innerHeight;
  }));
  check.equal('a shared line: the fragment', await shared.evaluate(() => location.hash), '#0100');
  await shared.close();
}

// The demo program, repeated up to the largest image.
function bigProgram() {
  const demo = Array.from(readFileSync(join(examplesDir, 'DEMO.BIN')).subarray(4));
  const program = [];
  while (program.length < 32767) program.push(...demo);
  program.length = 32767;
  return fileOf('BIG.BIN', Buffer.from([0, 0, 0, 0, ...program]));
}

// The relative luminance contrast of two computed colours.
function contrast(a, b) {
  const luminance = (colour) => {
    const [r, g, bl] = colour.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((c) => {
      const s = c / 255;
      return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

async function access() {
  const page = await openPage(browser, site.url);
  await pickFiles(page, [bigProgram()]);
  await page.waitForFunction(() => document.querySelector('#listing').dataset.drawn === 'all');
  const lastLine = (await shownRun(page)).listing.trimEnd().split('\n').pop();
  const session = await page.createCDPSession();
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  const names = nodes.filter((node) => !node.ignored).map((node) => (node.name && node.name.value) || '');
  check.truthy(`the tree holds the last line (${lastLine})`, names.some((name) => name.includes(lastLine)));

  const roles = await page.evaluate(() => ({
    live: [...document.querySelectorAll('[aria-live], [role=status], [role=alert], [role=log]')].map((e) => e.id).join(','),
    screen: document.querySelector('#screen').closest('[lang]').lang,
    page: document.documentElement.lang,
  }));
  check.equal('one live region', roles.live, 'status');
  check.equal('the screen is German', roles.screen, 'de');
  check.equal('the page is English', roles.page, 'en');

  // Printed: the whole listing, none of the controls.
  await page.emulateMediaType('print');
  const printed = await page.evaluate(() => {
    const listing = document.querySelector('#listing');
    const last = listing.lastElementChild.getBoundingClientRect();
    return {
      whole: listing.scrollHeight <= listing.clientHeight + 1 && last.bottom <= listing.getBoundingClientRect().bottom + 1,
      controls: ['input', 'results', 'find'].map((id) => getComputedStyle(document.getElementById(id)).display).join(','),
    };
  });
  check.truthy('print: the whole listing', printed.whole);
  check.equal('print: no controls', printed.controls, 'none,none,none');
  await page.emulateMediaType('screen');

  // The borders of the controls against the page, light and dark.
  for (const scheme of ['light', 'dark']) {
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
    const colours = await page.evaluate(() => ['drop', 'file', 'upload', 'copy', 'search'].map((id) => [
      id, getComputedStyle(document.getElementById(id)).borderTopColor,
      getComputedStyle(document.documentElement).backgroundColor,
    ]));
    for (const [id, border, background] of colours) {
      const ratio = contrast(border, background);
      check.truthy(`${scheme}: border of ${id} ${ratio.toFixed(2)}:1`, ratio >= 3);
    }
  }
  check.equal('page errors', page.errors.join('\n'), '');
  await page.close();
}

// Opens `url` and waits until the start has ended, well or not.
async function startOf(url, beforeLoad, intercept) {
  const page = await browser.newPage();
  page.setDefaultTimeout(20000);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  if (intercept) {
    await page.setRequestInterception(true);
    page.on('request', (request) => (intercept(request.url()) ? request.abort() : request.continue()));
  }
  await page.goto(url);
  await page.waitForFunction(() => ['ready', 'failed'].includes(document.body.dataset.state));
  const result = await page.evaluate(() => ({
    state: document.body.dataset.state,
    note: document.querySelector('#start-note').hidden ? '' : document.querySelector('#start-note').textContent,
    status: document.querySelector('#status').textContent,
  }));
  await page.close();
  return result;
}

async function start() {
  for (const [what, url, beforeLoad, intercept, says] of [
    ['opened as a file', pathToFileURL(join(siteDir, 'index.html')).href, null, null, 'Serve its folder over http'],
    ['without WebAssembly', site.url, () => { delete window.WebAssembly; }, null, 'runs no WebAssembly'],
    ['the program not loaded', site.url, null, (u) => u.endsWith('.wasm'), 'could not load its program'],
    ['the script not loaded', site.url, null, (u) => u.endsWith('/meldor.js'), 'could not load its script'],
  ]) {
    const result = await startOf(url, beforeLoad, intercept);
    check.equal(`${what}: failed`, result.state, 'failed');
    check.truthy(`${what}: says why and what to do (${result.note})`, result.note.includes(says));
    check.equal(`${what}: in the status line`, result.status, result.note);
  }
  const fine = await startOf(site.url);
  check.equal('a good start', `${fine.state}${fine.note}`, 'ready');
}

async function offline() {
  const page = await openPage(browser, site.url, {
    script: () => {
      window.violations = [];
      document.addEventListener('securitypolicyviolation', (event) => {
        window.violations.push(`${event.violatedDirective} ${event.blockedURI}`);
      });
    },
  });
  const worker = await page.evaluate(() => Promise.race([
    navigator.serviceWorker.ready.then(() => 'ready'),
    new Promise((resolve) => { setTimeout(() => resolve('not ready after 10 s'), 10000); }),
  ]));
  check.equal('the service worker', worker, 'ready');
  check.equal('first load: no policy violation', await page.evaluate(() => window.violations.join('\n')), '');
  await page.setOfflineMode(true);
  site.close();
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  await page.browserContext().overridePermissions(site.url.replace(/\/$/, ''), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  await pickFiles(page, [demoDat('DEMO.DAT'), fileOf('BAD.DAT', 'x\r\n')]);
  await page.click('#result-list li:first-child .open');
  const shown = await shownRun(page);
  check.bytes('offline reload: the listing', shown.download, demoListing);
  await page.click('#listing a');
  await page.click('#copy');
  await page.type('#search', 'GOTO');
  await page.waitForFunction(() => document.querySelector('#copy-note').textContent !== '');
  check.equal('no policy violation', await page.evaluate(() => window.violations.join('\n')), '');
  check.equal('page errors', page.errors.join('\n'), '');
  // The policy is in force: a script in the page itself is refused.
  const refused = await page.evaluate(() => new Promise((resolve) => {
    setTimeout(() => resolve(window.ran ? 'run' : 'no answer'), 2000);
    document.addEventListener('securitypolicyviolation', (event) => resolve(event.violatedDirective));
    const script = document.createElement('script');
    script.textContent = 'window.ran = true;';
    document.head.append(script);
  }));
  check.equal('the policy refuses an inline script', refused, 'script-src-elem');
  const manifest = await page.evaluate(() => fetch('manifest.webmanifest').then((r) => r.json()));
  check.truthy('the manifest names its icon', manifest.icons.some((icon) => icon.src === 'icon.svg'));
  await page.close();
}

// A new build: its service worker, of another name, replaces the files and
// the cache of the old one.
async function newVersion() {
  const dir = tempDir();
  for (const name of readdirSync(siteDir)) copyFileSync(join(siteDir, name), join(dir, name));
  const served = await serveSite(dir);
  const page = await openPage(browser, served.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const caches = () => page.evaluate(() => caches.keys().then((names) => names.join(',')));
  const first = await caches();
  check.truthy(`the build's cache (${first})`, /^meldor-[0-9a-f]{16}$/.test(first));
  const sw = readFileSync(join(dir, 'sw.js'), 'utf-8');
  writeFileSync(join(dir, 'sw.js'), sw.replace(first, 'meldor-0000000000000000'));
  const html = readFileSync(join(dir, 'index.html'), 'utf-8');
  writeFileSync(join(dir, 'index.html'), html.replace('<h1>meldor</h1>', '<h1>meldor, new</h1>'));
  await page.reload();
  await page.waitForFunction(async () => (await caches.keys()).join(',') === 'meldor-0000000000000000');
  await page.reload();
  check.equal('the new build shown', await page.$eval('h1', (h) => h.textContent), 'meldor, new');
  await page.close();
  served.close();
}

await runChecks(check, browser, site, async () => {
  if (mode === 'view') await answerInView();
  else if (mode === 'links') await links();
  else if (mode === 'access') await access();
  else if (mode === 'start') await start();
  else if (mode === 'offline') {
    await newVersion();
    await offline();
  }
  else throw new Error(`unknown mode ${mode}`);
});
