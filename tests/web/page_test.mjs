// The page as a user meets it, in headless Chromium.
//
//   node page_test.mjs SITE view EXAMPLES_DIR     the answer in view, failures, phone widths, results
//   node page_test.mjs SITE phones EXAMPLES_DIR [CORPUS_DIR]  links, marks and addresses at 320 and 390 px
//   node page_test.mjs SITE keyboard EXAMPLES_DIR the focus along links and Back, the live region, the search bar
//   node page_test.mjs SITE failures EXAMPLES_DIR no empty listing, a dropped folder, the line-end hint
//   node page_test.mjs SITE line-ends EXAMPLES_DIR a file with LF line ends read with CR LF
//   node page_test.mjs SITE links EXAMPLES_DIR    links between lines, Back, the fragment, search
//   node page_test.mjs SITE annotated EXAMPLES_DIR the annotated view, the index, links only from code, the exact download
//   node page_test.mjs SITE names EXAMPLES_DIR    names and comments: clicked, exported, imported, kept, taken back
//   node page_test.mjs SITE access EXAMPLES_DIR   the accessibility tree, live region, print, contrast
//   node page_test.mjs SITE start EXAMPLES_DIR    a start that cannot load the program
//   node page_test.mjs SITE offline EXAMPLES_DIR  a reload without network, and the security policy
import {
  copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync,
} from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  allowClipboard, Check, cp437, fileOf, importInfo, launchBrowser, lf, openPage, pickFiles, runChecks, serveSite, shownRun,
  showView, statusOf, tempDir,
} from './harness.mjs';

const [siteArg, mode, examplesArg, corpusDir] = process.argv.slice(2);
const siteDir = resolve(siteArg);
const examplesDir = resolve(examplesArg);
const site = await serveSite(siteDir);
const browser = await launchBrowser();
const check = new Check(`browser ${mode}`);
const demoListing = readFileSync(join(examplesDir, 'DEMO.LST'));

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
      offered: ['download', 'download-annotated', 'copy', 'copy-annotated', 'exact', 'notes', 'find', 'index']
        .filter((id) => document.getElementById(id).getClientRects().length > 0).join(','),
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
    await allowClipboard(page);
    await pickFiles(page, [demoDat('DEMO.DAT')]);
    await page.click('#copy');
    await page.waitForFunction(() => document.querySelector('#copy-note').textContent !== '');
    check.equal('copy: note', await page.$eval('#copy-note', (n) => n.textContent), 'Copied the exact listing of DEMO.DAT.');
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
    // One more: the oldest goes, and both are said.
    const next = join(dir, 'P23.DAT');
    copyFileSync(join(examplesDir, 'DEMO.DAT'), next);
    await pickFiles(page, [next]);
    check.equal('bound: said with the new result', await statusOf(page),
      'P23.DAT: 59 lines listed. P03.DAT was removed: the page keeps the newest 20 results.');
    await page.click('#result-list li:last-child .remove');
    check.equal('remove one: the shown one goes', await names(), [...paths, next].slice(3, 22).map((p) => p.slice(-7)).join(','));
    check.equal('remove one: the newest shown', await page.$eval('#shown-name', (h) => h.textContent), 'P22.DAT');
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
  await showView(page, true);
  await pickFiles(page, [fileOf('JUMPS.BIN', jumpProgram)]);
  const shown = await shownRun(page);
  check.truthy('the listing as text', shown.listing.startsWith('0004: 03 01 34    GOTO 0134\n0007: 00'));
  const linksFound = await page.$$eval('#listing a', (found) => found.map((a) => `${a.closest('.line').dataset.line}>${a.getAttribute('href')}`).join(','));
  check.equal('links, and the mark of the target', linksFound, '0004>#0134,0134>#0004');
  check.equal('the target marked with its sources', await page.$eval('[data-line="0134"]', (line) => {
    const mark = line.querySelector('.from');
    const shown = [...mark.children].map((a) => getComputedStyle(a, '::before').content).join(' ');
    return `${line.className}: ${getComputedStyle(mark, '::before').content} ${shown} (${[...mark.children].map((a) => a.getAttribute('aria-label')).join(', ')})`;
  }), 'line target: "\u2190" "0004" (from 0004)');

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
      const where = range ? 'not in view' : 'none marked';
      return `${document.querySelector('#search-note').textContent} ${seen ? range.toString().slice(0, 4) : where}`;
    });
  };
  check.equal('search an address', await search('00f0'), 'Line 00f0: 1 of 1. 00f0');
  check.equal('search a mnemonic', await search('gosub'), 'Line 0135: 1 of 1. 0135');
  check.equal('search a text', await search('0134'), 'Line 0134: 2 of 3. 0134');
  check.equal('search: the next', await search(null, 'Enter'), 'Line 0135: 3 of 3. 0135');
  check.equal('search: round again', await search(null, 'Enter'), 'Line 0004: 1 of 3. 0004');
  check.equal('search: back', await search(null, 'Shift+Enter'), 'Line 0135: 3 of 3. 0135');
  check.equal('search: nothing, and no line marked', await search('XYZ'), 'Not found. none marked');
  // A new listing starts without the old fragment; each result keeps its
  // own line, and the fragment follows the result shown.
  await page.click('[data-line="0004"] a');
  await pickFiles(page, [demoDat('DEMO.DAT')]);
  const hash = () => page.evaluate(() => location.hash);
  check.equal('a new listing: no fragment', await hash(), '');
  await page.click('#result-list li:first-child .open');
  check.equal('the first result again: its line', await hash(), '#0134');
  await page.click('#result-list li:last-child .open');
  check.equal('another result: its own fragment', await hash(), '');
  await page.goBack();
  await page.waitForFunction(() => location.hash === '#0134');
  check.equal('Back: the result of that line', await page.$eval('#shown-name', (h) => h.textContent), 'JUMPS.BIN');
  check.equal('page errors', page.errors.join('\n'), '');
  await page.close();

  // A fragment passed on: the line it names, the line an address inside an
  // instruction lies in, or a word that it names none.
  for (const [fragment, file, line, says] of [
    ['#0044', demoDat('DEMO.DAT'), '0044', ''],
    ['#0045', demoDat('DEMO.DAT'), '0044', ''],
    ['#0047', demoDat('DEMO.DAT'), '0044', ''],
    ['#0c1d', demoDat('DEMO.DAT'), null, 'The address #0c1d names no line of DEMO.DAT.'],
    ['#top', demoDat('DEMO.DAT'), null, 'The address #top names no line of DEMO.DAT.'],
    ['#0044', fileOf('BAD.DAT', 'x\r\n'), null, 'The address #0044 names a line of a listing, but BAD.DAT has none.'],
  ]) {
    const opened = await openPage(browser, `${site.url}${fragment}`);
    await pickFiles(opened, [file]);
    const seen = await opened.evaluate(() => {
      const highlight = CSS.highlights.get('current-line');
      const range = highlight && highlight.values().next().value;
      const focused = document.activeElement.closest('.line');
      return {
        marked: range ? range.toString().slice(0, 4) : null,
        focused: focused ? focused.dataset.line : null,
        status: document.querySelector('#status').textContent,
      };
    });
    check.equal(`${fragment} of ${file.slice(-8)}: the line marked`, seen.marked, line);
    check.equal(`${fragment} of ${file.slice(-8)}: the line focused`, seen.focused, line);
    check.truthy(`${fragment} of ${file.slice(-8)}: says so (${seen.status})`, seen.status.endsWith(says));
    await opened.close();
  }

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

// On a phone, 320 and 390 px wide: every link and mark of the listing lies
// within the listing's width, every line begins with its address at the
// listing's left edge (a long line wraps under it), nothing scrolls sideways,
// and every link and control is a touch target of at least 24 by 24 px in
// one box, not broken across lines. The
// download and the copy are still the listing's exact bytes and text.
async function phones() {
  const files = [demoDat('DEMO.DAT')];
  const signalLights = corpusDir && join(corpusDir, 'signal_lights.DAT');
  if (signalLights && existsSync(signalLights)) files.push(signalLights);
  for (const width of [320, 390]) {
    const page = await openPage(browser, site.url);
    await page.setViewport({ width, height: 700 });
    await allowClipboard(page);
    for (const file of files) {
      await pickFiles(page, [file]);
      await page.waitForFunction(() => document.querySelector('#listing').dataset.drawn === 'all');
      const at = `${width} px, ${file.split('/').pop()}`;
      const seen = await page.evaluate(() => {
        const listing = document.querySelector('#listing');
        const style = getComputedStyle(listing);
        const box = listing.getBoundingClientRect();
        const left = box.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
        const right = box.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight);
        const outside = (rect) => rect.left < left - 0.5 || rect.right > right + 0.5;
        const links = [...listing.querySelectorAll('a')];
        const marks = [...listing.querySelectorAll('.from')];
        // The first character of every line that is not empty.
        const starts = [];
        const walker = document.createTreeWalker(listing, NodeFilter.SHOW_TEXT);
        let lineStart = true;
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          for (let i = 0; i < node.data.length; ++i) {
            if (node.data[i] === '\n') {
              lineStart = true;
            } else if (lineStart) {
              lineStart = false;
              const range = document.createRange();
              range.setStart(node, i);
              range.setEnd(node, i + 1);
              starts.push(range.getBoundingClientRect().left);
            }
          }
        }
        const controls = [...document.querySelectorAll('button, input, a, select')]
          .filter((element) => element.getClientRects().length > 0 && !listing.contains(element));
        const small = (element) => {
          const rect = element.getBoundingClientRect();
          return rect.width < 24 || rect.height < 24;
        };
        const name = (element) => `${element.id || element.className || element.tagName} ${Math.round(element.getBoundingClientRect().width)}x${Math.round(element.getBoundingClientRect().height)}`;
        return {
          links: links.length,
          linksOutside: links.filter((link) => outside(link.getBoundingClientRect())).length,
          marks: marks.length,
          marksCut: marks.filter((mark) => [...mark.getClientRects()].some(outside)).length,
          lines: starts.length,
          addressAway: starts.filter((x) => Math.abs(x - left) > 0.5).length,
          sideways: listing.scrollWidth > listing.clientWidth || document.documentElement.scrollWidth > window.innerWidth,
          smallLinks: links.filter(small).map(name).slice(0, 3),
          smallLinkCount: links.filter(small).length,
          smallControls: controls.filter(small).map(name),
          brokenControls: controls.filter((element) => element.getClientRects().length > 1).map(name),
        };
      });
      check.truthy(`${at}: links and marks there (${seen.links}, ${seen.marks})`, seen.links > 0 && seen.marks > 0);
      check.equal(`${at}: links beyond the listing's width`, seen.linksOutside, 0);
      check.equal(`${at}: marks cut off`, seen.marksCut, 0);
      check.equal(`${at}: lines whose address is not at the left (of ${seen.lines})`, seen.addressAway, 0);
      check.equal(`${at}: scrolls sideways`, seen.sideways, false);
      check.equal(`${at}: links smaller than 24 by 24 px (${seen.smallLinks.join(', ')})`, seen.smallLinkCount, 0);
      check.equal(`${at}: controls smaller than 24 by 24 px`, seen.smallControls.join(', '), '');
      check.equal(`${at}: controls broken across lines`, seen.brokenControls.join(', '), '');
    }
    await page.click('#result-list li:first-child .open');
    check.bytes(`${width} px: the download`, (await shownRun(page)).download, demoListing);
    await page.click('#copy');
    await page.waitForFunction(() => document.querySelector('#copy-note').textContent !== '');
    check.equal(`${width} px: the copy`, await page.evaluate(() => navigator.clipboard.readText()), cp437(demoListing));
    check.equal(`${width} px: page errors`, page.errors.join('\n'), '');
    await page.close();
  }
}

// A program of `count` lines GOSUB, each to the line after the next, and
// its END.
function gosubProgram(count) {
  const bytes = [0, 0, 0, 0];
  for (let i = 0; i < count; ++i) {
    const target = 4 + 3 * Math.min(i + 2, count);
    bytes.push(0x05, target >> 8, target & 0xff);
  }
  bytes.push(0xff);
  return fileOf('GOSUBS.BIN', Buffer.from(bytes));
}

// The keyboard and a screen reader: Enter on a link moves the focus to the
// line it leads to, which is read out; Back brings the focus back to the
// link. The search's and the copy's notes are said in the one live region.
// A link that takes the focus never lies under the search bar.
async function keyboard() {
  const page = await openPage(browser, site.url);
  await page.setViewport({ width: 390, height: 844 });
  await allowClipboard(page);
  await pickFiles(page, [demoDat('DEMO.DAT')]);
  const session = await page.createCDPSession();
  const focusedName = async () => {
    const { nodes } = await session.send('Accessibility.getFullAXTree');
    const node = nodes.find((n) => n.role.value !== 'RootWebArea' && (n.properties || []).some((p) => p.name === 'focused' && p.value.value));
    return node && node.name ? node.name.value : '';
  };
  await page.focus('[data-line="0049"] a');
  await page.keyboard.press('Enter');
  const focused = await page.evaluate(() => document.activeElement.dataset.line || document.activeElement.outerHTML.slice(0, 60));
  check.equal('Enter on a link: the focus on its line', focused, '003b');
  check.truthy(`Enter on a link: the line read out (${await focusedName()})`, (await focusedName()).startsWith('003b: 16 01 PUSH BYTE[2]'));
  await page.goBack();
  await page.waitForFunction(() => location.hash === '');
  check.equal('Back: the focus on the link again', await page.evaluate(() => {
    const link = document.activeElement;
    return `${link.closest('.line') && link.closest('.line').dataset.line}>${link.getAttribute('href')}`;
  }), '0049>#003b');
  await page.goForward();
  await page.waitForFunction(() => location.hash === '#003b');
  check.equal('Forward: the focus on the line again', await page.evaluate(() => document.activeElement.dataset.line), '003b');

  // The notes in the live region.
  await page.type('#search', 'XYZ');
  check.equal('search: said', await statusOf(page), 'Not found.');
  await page.click('#copy');
  await page.waitForFunction(() => document.querySelector('#copy-note').textContent !== '');
  check.equal('copy: said', await statusOf(page), 'Copied the exact listing of DEMO.DAT.');
  check.equal('one live region', await page.evaluate(() => [...document.querySelectorAll('[aria-live], [role=status], [role=alert], [role=log]')].map((e) => e.id).join(',')), 'status');

  // Tab through the links of a listing longer than the window, forward and
  // back: none lies under the search bar when it takes the focus.
  await pickFiles(page, [gosubProgram(60)]);
  await page.focus('[data-line="0004"] a');
  const covered = [];
  let count = 0;
  for (const key of ['Tab', 'Shift+Tab']) {
    for (let i = 0; i < 90; ++i, ++count) {
      if (key === 'Tab') await page.keyboard.press('Tab');
      else {
        await page.keyboard.down('Shift');
        await page.keyboard.press('Tab');
        await page.keyboard.up('Shift');
      }
      const where = await page.evaluate(() => {
        const link = document.activeElement;
        const box = link.getBoundingClientRect();
        const bar = document.querySelector('#find').getBoundingClientRect();
        return { name: `${link.closest('.line') ? link.closest('.line').dataset.line : link.id}>${link.getAttribute('href')}`, covered: box.top < bar.bottom && bar.top < box.bottom, out: box.bottom > window.innerHeight };
      });
      if (where.covered || where.out) covered.push(`${key} ${where.name}`);
    }
  }
  check.equal(`links under the search bar or out of view, of ${count}`, covered.join(', '), '');
  check.equal('page errors', page.errors.join('\n'), '');
  await page.close();
}

// Failures: a failed run shows no listing box and puts nothing of a
// listing in the tab order; a dropped folder is explained for the page; the
// reference to the line-end hint stands only where the hint follows.
async function failures() {
  const page = await openPage(browser, site.url);
  const tabbable = () => page.evaluate(() => [...document.querySelectorAll('#output [tabindex], #output a, #output button, #output input')]
    .filter((element) => element.tabIndex >= 0 && element.getClientRects().length > 0).map((element) => element.id).join(','));
  await pickFiles(page, [fileOf('BAD.DAT', 'hello\r\n')]);
  check.equal('a failed run: no listing box', await page.$eval('#listing', (listing) => listing.getClientRects().length), 0);
  check.equal('a failed run: in the tab order', await tabbable(), 'screen');
  await pickFiles(page, [fileOf('EMPTY.BIN', Buffer.from([0, 0, 0, 0]))]);
  check.equal('an empty program: no listing box', await page.$eval('#listing', (listing) => listing.getClientRects().length), 0);

  // A folder dropped as the browser drops one, beside a file.
  const folder = join(tempDir(), 'PROGRAMS');
  mkdirSync(folder);
  const demo = join(folder, 'DEMO.DAT');
  copyFileSync(join(examplesDir, 'DEMO.DAT'), demo);
  await page.evaluate(() => { document.body.dataset.state = 'dropping'; });
  const session = await page.createCDPSession();
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await session.send('Input.dispatchDragEvent', { type, x: 100, y: 100, data: { items: [], files: [folder, demo], dragOperationsMask: 1 } });
  }
  await page.waitForFunction(() => document.body.dataset.state === 'done');
  await page.click('#result-list li:nth-last-child(2) .open');
  const dropped = await page.evaluate(() => ({
    heading: document.querySelector('#shown-name').textContent,
    glosses: document.querySelector('#glosses').textContent,
    screen: document.querySelector('#screen').getClientRects().length,
  }));
  check.equal('a folder: heading', dropped.heading, 'PROGRAMS: failed');
  check.equal('a folder: explained for the page', dropped.glosses,
    'PROGRAMS is a folder. The page lists files: open the folder, then choose the files in it or drop them here.');
  check.equal('a folder: no empty screen box', dropped.screen, 0);
  await page.click('#result-list li:last-child .open');
  check.bytes('the file beside it: listed', (await shownRun(page)).download, demoListing);

  // A file that the browser cannot read (as one changed on the disk after
  // it was chosen): the page says what failed and what to do.
  await page.evaluate(() => {
    document.body.dataset.state = 'dropping';
    const file = new File(['CCTRL-BASIC\r\n'], 'GONE.DAT');
    file.slice = () => ({
      arrayBuffer: () => Promise.reject(new DOMException('The requested file could not be read.', 'NotReadableError')),
    });
    const event = new Event('drop', { bubbles: true, cancelable: true });
    event.dataTransfer = { files: [file] };
    document.body.dispatchEvent(event);
  });
  await page.waitForFunction(() => document.body.dataset.state === 'done');
  const unread = await page.evaluate(() => ({
    screen: document.querySelector('#screen').textContent,
    glosses: document.querySelector('#glosses').textContent,
  }));
  check.truthy(`a file not read: the message (${unread.screen})`, unread.screen.endsWith('\nmeldor: GONE.DAT: The requested file could not be read.\n'));
  check.equal('a file not read: explained for the page', unread.glosses,
    'The browser could not read the file. What to do: Choose it again: a file that was moved or changed after it was chosen can no longer be read.');

  // The reference to the line-end hint.
  for (const [name, bytes, hint] of [
    ['BAD.BIN', Buffer.from([1, 2, 3, 4, 5]), false],
    ['CRLF.DAT', Buffer.from('hello\r\n'), false],
    ['LF.DAT', Buffer.from(lf(readFileSync(join(examplesDir, 'DEMO.DAT'), 'latin1')), 'latin1'), true],
  ]) {
    await pickFiles(page, [fileOf(name, bytes)]);
    const seen = await page.evaluate(() => ({
      screen: document.querySelector('#screen').textContent,
      glosses: document.querySelector('#glosses').textContent,
    }));
    check.equal(`${name}: the hint on the screen`, seen.screen.includes('LF statt CR LF'), hint);
    check.equal(`${name}: the reference to it (${seen.glosses})`, seen.glosses.includes('line-end hint'), hint);
    check.truthy(`${name}: explained (${seen.glosses})`, seen.glosses.includes('Wrong file format'));
  }
  check.equal('page errors', page.errors.join('\n'), '');
  await page.close();
}

// A file with LF line ends: the page offers to read it with CR LF line
// ends, with no advice for a shell; the listing says so in its heading and
// is the listing of the file with CR LF.
async function lineEnds() {
  const page = await openPage(browser, site.url);
  const demo = readFileSync(join(examplesDir, 'DEMO.DAT'), 'latin1');
  const codeTxt = `${Array.from(readFileSync(join(examplesDir, 'DEMO.BIN')).subarray(4)).map((b) => `${b} `).join('')}`;
  for (const [name, text] of [['DEMO.DAT', lf(demo)], ['CODE.TXT', `${codeTxt}\n`]]) {
    await pickFiles(page, [fileOf(name, Buffer.from(text, 'latin1'))]);
    const refused = await page.evaluate(() => ({
      text: document.querySelector('#output').innerText,
      button: document.querySelector('#line-ends').hidden ? null : document.querySelector('#crlf').textContent,
    }));
    check.equal(`${name}: the button`, refused.button, `Read ${name} with CR LF line ends`);
    for (const shell of ['man meldor', "sed '", 'README', 'Linux']) {
      check.truthy(`${name}: no advice for a shell (${shell})`, !refused.text.includes(shell));
    }
    await page.evaluate(() => { document.body.dataset.state = 'reading'; });
    await page.click('#crlf');
    await page.waitForFunction(() => document.body.dataset.state === 'done');
    const read = await shownRun(page);
    check.bytes(`${name} with CR LF: the listing`, read.download, demoListing);
    check.equal(`${name} with CR LF: the listing's heading`, await page.$eval('#listing-heading', (h) => h.textContent),
      'Annotated listing of the file read with CR LF line ends');
    check.equal(`${name} with CR LF: its result`, await page.$eval('#result-list li:last-child .open', (b) => b.textContent), `${name} (CR LF)`);
    check.equal(`${name} with CR LF: no button again`, await page.$eval('#line-ends', (p) => p.hidden), true);
  }
  check.equal('page errors', page.errors.join('\n'), '');
  await page.close();
}

// A program of every kind of line: an INTERRUPT, a GOSUB and a LOOKTAB at
// the start, a run of ten NOPs that runs, a line that seven branches lead
// to, END, a GOSUB that nothing reaches, the subroutine and the interrupt
// routine, and at the end the table, whose first bytes spell GOTO 0004.
const kindsProgram = Buffer.from([
  0, 0, 0, 0,
  0x49, 0x00, 0x35, 0x05, 0x00, 0x34, 0x1b, 0x00, 0x36, 0x19, 0x00, ...Array(10).fill(0),
  0x16, 0x00, ...Array(7).fill([0x04, 0x00, 0x19]).flat(), 0xff,
  0x05, 0x00, 0x04, 0x06, 0x07, 0x03, 0x00, 0x04, 0x00,
]);
const casesDir = join(examplesDir, '..', 'tests', 'e2e', 'cases');
const caseFile = (name, file) => readFileSync(join(casesDir, name, file));

// The links of the shown listing, as LINE>#TARGET, and the lines of the
// marks with their sources.
const linksOf = (page) => page.$$eval('#listing .line a:not(.from a)', (found) => found.map((a) => `${a.closest('.line').dataset.line}>${a.getAttribute('href')}`).join(','));
const marksOf = (page) => page.$$eval('#listing .from', (found) => found.map((mark) => `${mark.closest('.line').dataset.line}<${[...mark.children].map((a) => a.getAttribute('aria-label').slice(5)).join(' ')}`).join(','));

// The annotated view: the listing's default, the command line's annotated
// listing in the panel, the download and the copy; tables and unreached
// lines marked; links only in code that runs, every line that leads to a
// line in its mark; an index of the cross-reference whose every entry is a
// link; folded NOPs that unfold; and a switch to the exact listing, whose
// download and copy stay the plain listing.
async function annotatedView() {
  const page = await openPage(browser, site.url);
  await page.setViewport({ width: 1280, height: 800 });
  await allowClipboard(page);
  const demoAnnotated = caseFile('annotated-listing-of-the-demo', 'expected.stdout');
  await pickFiles(page, [demoDat('DEMO.DAT')]);
  let shown = await shownRun(page);
  check.equal('the default view', `${shown.exactView} ${await page.$eval('#listing-heading', (h) => h.textContent)}`, 'false Annotated listing');
  check.equal('the annotated listing in the panel', shown.listing, lf(cp437(demoAnnotated)));
  check.bytes('the annotated download', shown.annotated, demoAnnotated);
  check.equal('its name', shown.annotatedName, 'DEMO.ANN');
  check.bytes('the exact download', shown.download, demoListing);
  await page.click('#copy-annotated');
  await page.waitForFunction(() => document.querySelector('#copy-note').textContent !== '');
  check.equal('the annotated copy', await page.evaluate(() => navigator.clipboard.readText()), cp437(demoAnnotated));

  // The index is the cross-reference at the listing's end, entry by entry,
  // each entry and each address in it a link to its line.
  const crossReference = cp437(demoAnnotated).split('\r\n').filter((line) => line.startsWith(';   '))
    .map((line) => line.slice(4).replace(/ {2,}/, ' ')).join('\n');
  const index = await page.$$eval('#index li', (items) => items.map((item) => item.textContent).join('\n'));
  check.equal('the index: the cross-reference', index, crossReference);
  check.equal('the index: its headings', await page.$$eval('#index h4', (headings) => headings.map((h) => h.textContent).join(',')),
    'Subroutines,Interrupt routines,Tables,Memory cells,Ports,System variables');
  check.equal('the index: every entry a link', await page.$$eval('#index li', (items) => items.filter((item) => !item.firstElementChild || item.firstElementChild.tagName !== 'A').length), 0);
  const indexLinks = await page.$$eval('#index a', (found) => found.map((a) => `${a.textContent}>${a.getAttribute('href')}`));
  check.equal('the index: the links of the subroutine', indexLinks.slice(0, 2).join(','), 'SUB_0071>#0071,0035>#0035');
  check.equal('the index: a cell leads to its first use', indexLinks.find((link) => link.startsWith('BYTE[1]')), 'BYTE[1]>#0014');
  await page.click('#index a[href="#0071"]');
  check.equal('an index link: the focus on its line', await page.evaluate(() => document.activeElement.dataset.line), '0071');
  check.truthy('an index link: its line in view', await inView(page, '[data-line="0071"]'));
  await page.goBack();
  await page.waitForFunction(() => location.hash === '');
  check.equal('Back: the focus on the index link', await page.evaluate(() => document.activeElement.getAttribute('href')), '#0071');

  // The kinds of line, the links and the marks.
  await pickFiles(page, [fileOf('KINDS.BIN', kindsProgram)]);
  const ifs = Array.from({ length: 7 }, (_, i) => (0x1b + 3 * i).toString(16).padStart(4, '0'));
  check.equal('links only in code that runs', await linksOf(page),
    ['0004>#0035', '0007>#0034', '000a>#0036', ...ifs.map((line) => `${line}>#0019`)].join(','));
  check.equal('every line that leads to a line in its mark', await marksOf(page), `0019<${ifs.join(' ')},0034<0007,0035<0004,0036<000a`);
  const kinds = await page.evaluate(() => ['unreached', 'table'].map((kind) => [...document.querySelectorAll(`#listing .${kind}`)]
    .map((run) => run.textContent.trim()).join('|')));
  check.equal('unreached lines in a run of their own', kinds[0], '0031: 05 00 04    GOSUB 0004 ; unreached');
  check.equal('the table in a run of its own', kinds[1], 'TAB_0036:\n0036: 03 00 04 00 TABLE 768,1024');
  check.truthy('unreached lines dimmed', await page.evaluate(() => {
    const colour = (selector) => getComputedStyle(document.querySelector(selector)).color;
    return colour('#listing .unreached') !== colour('#listing');
  }));

  // The fold of NOPs opens into a line each and closes again.
  const fold = () => page.$eval('#listing .fold', (button) => `${button.closest('.line').dataset.line} ${button.textContent} ${button.getAttribute('aria-expanded')}`);
  check.equal('a folded run', await fold(), '000f NOP * 10 false');
  await page.click('#listing .fold');
  const nops = await page.$eval('#listing', (listing) => listing.textContent.split('\n').filter((line) => / NOP$/.test(line)).length);
  check.equal('unfolded: a line each', `${await fold()} ${nops}`, '000f NOP true 10');
  check.equal('unfolded: the focus on the fold', await page.evaluate(() => document.activeElement.className), 'fold');
  check.truthy('unfolded: the NOP lines in the listing', (await shownRun(page)).listing.includes('0017: 00          NOP\n0018: 00          NOP\nL0019:\n0019: 16 00'));
  await page.click('#listing .fold');
  check.equal('folded again', await fold(), '000f NOP * 10 false');

  // The exact listing a switch away: its links from code that runs alone
  // (not from the table's GOTO, nor from the GOSUB that nothing reaches).
  await page.click('#exact');
  shown = await shownRun(page);
  check.equal('the exact view', `${shown.exactView} ${await page.$eval('#listing-heading', (h) => h.textContent)}`, 'true Listing');
  check.truthy('the exact listing in the panel', shown.listing.startsWith('0004: 49 00 35    INTERRUPT 0035\n'));
  check.equal('exact: links only in code that runs', await linksOf(page),
    ['0004>#0035', '0007>#0034', '000a>#0036', ...ifs.map((line) => `${line}>#0019`)].join(','));
  check.equal('exact: no way to name', await page.$eval('#notes', (notes) => notes.getClientRects().length), 0);
  await pickFiles(page, [demoDat('DEMO.DAT')]);
  shown = await shownRun(page);
  check.equal('exact: the switch stays for the next result', shown.listing, lf(cp437(demoListing)));
  await page.click('#copy');
  await page.waitForFunction(() => document.querySelector('#copy-note').textContent.startsWith('Copied the exact'));
  check.equal('the exact copy', await page.evaluate(() => navigator.clipboard.readText()), cp437(demoListing));
  await page.click('#exact');
  check.equal('back to the annotated view', (await shownRun(page)).listing, lf(cp437(demoAnnotated)));
  check.equal('page errors', page.errors.join('\n'), '');
  await page.close();
}

// Clicks character `offset` of the first place where the shown listing
// holds `text`.
async function clickInListing(page, text, offset = 0) {
  // The listing laid out anew after a change is clicked once it is all
  // drawn, so that no block changes under the pointer.
  await page.waitForFunction(() => document.querySelector('#listing').dataset.drawn === 'all');
  const point = await page.evaluate((wanted, at) => {
    const listing = document.querySelector('#listing');
    let place = listing.textContent.indexOf(wanted);
    if (place < 0) return null;
    place += at;
    const walker = document.createTreeWalker(listing, NodeFilter.SHOW_TEXT);
    let node = walker.nextNode();
    while (place >= node.data.length) {
      place -= node.data.length;
      node = walker.nextNode();
    }
    const range = document.createRange();
    range.setStart(node, place);
    range.setEnd(node, place + 1);
    window.scrollBy(0, range.getBoundingClientRect().top - window.innerHeight / 2);
    const box = range.getBoundingClientRect();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }, text, offset);
  if (!point) throw new Error(`the listing holds no ${text}`);
  await page.mouse.click(point.x, point.y);
}

// Fills in form `form` (name or comment) by hand and sends it.
async function fillAndSave(page, form, what, text) {
  await page.evaluate((id, values) => {
    document.querySelector('#status').textContent = '';
    document.getElementById(`${id}-what`).value = values[0];
    document.getElementById(`${id}-text`).value = values[1];
  }, form, [what, text]);
  await page.click(`#${form === 'name' ? 'naming' : 'commenting'} button`);
  await page.waitForFunction(() => document.querySelector('#status').textContent !== '');
}

// Types `text` into the field that has the focus, in the place of what it
// holds, and sends its form.
async function typeAndSave(page, text) {
  await page.evaluate(() => {
    document.querySelector('#status').textContent = '';
    document.activeElement.select();
  });
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('#status').textContent !== '');
}

const exported = (page) => page.evaluate(async () => Array.from(new Uint8Array(await document.querySelector('#export').blob.arrayBuffer())));

// Names and comments: given by clicks in the annotated view, they stand in
// every line that uses them and in the index, and the annotated listing is
// the command line's with the same info file; the export is that file,
// which imported elsewhere gives the same listing; they survive a reload,
// also offline, whichever file the program comes from; Undo takes back the
// last change; an info file with problems shows them with their lines, as
// the command line does.
async function names() {
  const named = caseFile('info-file-names-and-comments-in-the-annotated-listing', 'expected.stdout');
  const infoFile = caseFile('info-file-names-and-comments-in-the-annotated-listing', join('files', 'DEMO.info'));
  let page = await openPage(browser, site.url);
  await page.setViewport({ width: 1280, height: 800 });
  await pickFiles(page, [demoDat('DEMO.DAT')]);
  check.equal('no names yet: nothing to take back', await page.$eval('#undo', (button) => button.disabled), true);
  await page.click('#edit');
  check.equal('edit mode: the forms shown', await page.$eval('#naming', (form) => form.getClientRects().length > 0), true);

  // A label, a jump operand (a link, not followed now), a cell, a line.
  await clickInListing(page, 'L0016:', 2);
  check.equal('a label picked', await page.evaluate(() => `${document.querySelector('#name-what').value} ${document.activeElement.value}`), '0016 L0016');
  await typeAndSave(page, 'Anzeige');
  check.equal('named: said', await statusOf(page), 'Named 0016 Anzeige.');
  await clickInListing(page, 'GOSUB SUB_0071', 8);
  check.equal('a jump operand picked, not followed', await page.evaluate(() => `${document.querySelector('#name-what').value} ${location.hash}`), '0071 ');
  await typeAndSave(page, 'Blinken');
  await clickInListing(page, 'POP BYTE[1]', 6);
  check.equal('a cell picked', await page.$eval('#name-what', (field) => field.value), 'BYTE[1]');
  await typeAndSave(page, 'Zähler');
  await clickInListing(page, '0027: 59 07', 2);
  check.equal('a line picked', await page.evaluate(() => `${document.querySelector('#comment-what').value} ${document.activeElement.id}`), '0027 comment-text');
  await typeAndSave(page, 'Zählerstand aufs LCD');
  let shown = await shownRun(page);
  check.bytes('the names in every line: the command line\'s listing with the info file', shown.annotated, named);
  check.equal('the names in the panel', shown.listing, lf(cp437(named)));
  const index = await page.$eval('#index', (element) => element.textContent);
  check.truthy(`the names in the index (${index})`, index.includes('Blinken called at 0035') && index.includes('Zähler (BYTE[1]) read at 0031'));
  const infoLines = infoFile.toString('utf-8').split('\n').slice(1).join('\n');
  check.equal('the export: the info file', Buffer.from(await exported(page)).toString('utf-8'), infoLines);
  check.equal('the export\'s name', await page.$eval('#export', (link) => link.download), 'DEMO.info');

  // Undo takes back the last change; the form names by hand too.
  await page.evaluate(() => { document.querySelector('#status').textContent = ''; });
  await page.click('#undo');
  check.truthy('undo: the comment gone', !(await shownRun(page)).listing.includes('Zählerstand'));
  check.equal('undo: said', await statusOf(page), 'The last change was taken back.');
  await fillAndSave(page, 'comment', '27', 'Zählerstand aufs LCD');
  check.bytes('by hand: the same listing', (await shownRun(page)).annotated, named);

  // A name that stands for another place already is refused, with the
  // line of the problem, and changes nothing.
  await fillAndSave(page, 'name', 'Blinken', 'Anzeige');
  check.equal('a name taken: the problem', await page.$eval('#info-problems', (box) => box.textContent),
    'meldor: DEMO.info:2: Anzeige steht schon fuer 0016 (Zeile 1)\n');
  check.equal('a name taken: said', await statusOf(page), 'Nothing changed: meldor: DEMO.info:2: Anzeige steht schon fuer 0016 (Zeile 1)');
  check.bytes('a name taken: the listing as it was', (await shownRun(page)).annotated, named);

  // The real download of the export.
  const downloads = tempDir();
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#export');
  const saved = join(downloads, 'DEMO.info');
  for (let i = 0; i < 100 && !existsSync(saved); ++i) await new Promise((r) => setTimeout(r, 50));
  check.truthy('the export is saved', existsSync(saved));

  // A reload, then offline: the names are kept for the program's bytes,
  // here from its BIN file.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  await pickFiles(page, [join(examplesDir, 'DEMO.BIN')]);
  check.bytes('after a reload: the names', (await shownRun(page)).annotated, named);
  await page.setOfflineMode(true);
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  await pickFiles(page, [demoDat('DEMO.DAT')]);
  check.bytes('offline: the names', (await shownRun(page)).annotated, named);
  check.equal('page errors', page.errors.join('\n'), '');
  await page.close();

  // Import, export, import again: elsewhere (a browser that keeps nothing
  // of the first), the same names; the export is the file imported.
  let exportedBytes = null;
  for (const path of [saved, join(casesDir, 'info-file-names-and-comments-in-the-annotated-listing', 'files', 'DEMO.info')]) {
    const fresh = await browser.createBrowserContext();
    page = await openPage(fresh, site.url);
    await pickFiles(page, [demoDat('DEMO.DAT')]);
    await importInfo(page, path);
    check.equal(`import of ${path.slice(-30)}: said`, await statusOf(page), 'Imported DEMO.info.');
    check.bytes(`import of ${path.slice(-30)}: the names`, (await shownRun(page)).annotated, named);
    check.bytes(`import of ${path.slice(-30)}: the export is the file`, await exported(page), readFileSync(path));
    if (exportedBytes === null) exportedBytes = await exported(page);
    await page.close();
    await fresh.close();
  }

  // Files with problems: each shown with its line as the command line
  // writes it; a fatal one changes nothing, the others leave the rest
  // applied.
  page = await openPage(browser, site.url);
  await pickFiles(page, [demoDat('DEMO.DAT')]);
  const plain = (await shownRun(page)).annotated;
  for (const [name, changes] of [['info-file-problems-end-the-run', false], ['info-file-name-inside-an-instruction-is-left-out', true]]) {
    await importInfo(page, join(casesDir, name, 'files', 'DEMO.info'));
    const lines = cp437(caseFile(name, 'expected.screen')).split('\n').filter((line) => line.startsWith('meldor: ')).join('\n');
    check.equal(`${name}: the problems`, await page.$eval('#info-problems', (box) => box.textContent), `${lines}\n`);
    check.equal(`${name}: shown`, await page.$eval('#info-problems', (box) => box.getClientRects().length > 0), true);
    const after = (await shownRun(page)).annotated;
    if (changes) check.bytes(`${name}: the rest applied`, after, caseFile(name, 'expected.stdout'));
    else check.bytes(`${name}: nothing changed`, after, plain);
  }
  // A file that is no UTF-8 text: the program reads its bytes as they are.
  await importInfo(page, fileOf('LATIN1.info', Buffer.from('name 0016 Z\xe4hler\n', 'latin1')));
  check.equal('a file that is no UTF-8: the problem', await page.$eval('#info-problems', (box) => box.textContent),
    'meldor: LATIN1.info:1: kein UTF-8\n');
  check.bytes('a file that is no UTF-8: nothing changed', (await shownRun(page)).annotated, caseFile('info-file-name-inside-an-instruction-is-left-out', 'expected.stdout'));
  // Texts beyond ASCII in a problem, the file's name and the name it
  // gives twice, as the command line writes them in UTF-8.
  await importInfo(page, fileOf('Zähler.info', 'name 0016 Zähler\nname 0071 Zähler\n'));
  check.equal('a name beyond ASCII given twice: the problem', await page.$eval('#info-problems', (box) => box.textContent),
    'meldor: Zähler.info:2: Zähler steht schon fuer 0016 (Zeile 1)\n');
  check.equal('a name beyond ASCII given twice: said', await statusOf(page),
    'Nothing changed: meldor: Zähler.info:2: Zähler steht schon fuer 0016 (Zeile 1)');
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
  await allowClipboard(page);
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

// A new release, served by a server that lets the browser keep every file
// for ten minutes (Cache-Control: max-age=600): its service worker, of
// another name, fills its cache with the new release's files, not with
// what the browser kept of the old one, and deletes the old cache.
async function newVersion() {
  const versions = [tempDir(), tempDir()];
  for (const name of readdirSync(siteDir)) copyFileSync(join(siteDir, name), join(versions[0], name));
  for (const name of readdirSync(siteDir)) copyFileSync(join(siteDir, name), join(versions[1], name));
  const served = await serveSite(versions[0], { headers: { 'Cache-Control': 'max-age=600' } });
  const page = await openPage(browser, served.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cacheNames = () => page.evaluate(() => caches.keys().then((names) => names.join(',')));
  const first = await cacheNames();
  check.truthy(`the build's cache (${first})`, /^meldor-[0-9a-f]{16}$/.test(first));
  // The second release: a new name, and new contents of each file it keeps.
  const edit = (name, change) => {
    const path = join(versions[1], name);
    writeFileSync(path, change(readFileSync(path, 'utf-8')));
  };
  edit('sw.js', (text) => text.replace(first, 'meldor-0000000000000000'));
  edit('index.html', (text) => text.replace('<h1>meldor</h1>', '<h1>meldor, new</h1>'));
  for (const name of ['start.js', 'meldor.js', 'messages.js', 'meldor-core.js', 'style.css']) {
    edit(name, (text) => `${text}\n/* the new release */\n`);
  }
  served.dir = versions[1];
  await page.reload();
  await page.waitForFunction(async () => (await caches.keys()).join(',') === 'meldor-0000000000000000');
  const stale = await page.evaluate(async (expected) => {
    const cache = await caches.open('meldor-0000000000000000');
    const old = [];
    for (const [name, text] of Object.entries(expected)) {
      const kept = await cache.match(name);
      if (!kept || (await kept.text()) !== text) old.push(name);
    }
    return old.join(',');
  }, Object.fromEntries(['index.html', 'start.js', 'meldor.js', 'messages.js', 'meldor-core.js', 'style.css']
    .map((name) => [name, readFileSync(join(versions[1], name), 'utf-8')])));
  check.equal('the new cache: files of the old release', stale, '');
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  check.equal('the new release shown', await page.$eval('h1', (h) => h.textContent), 'meldor, new');
  await page.close();
  served.close();
}

await runChecks(check, browser, site, async () => {
  if (mode === 'view') await answerInView();
  else if (mode === 'phones') await phones();
  else if (mode === 'keyboard') await keyboard();
  else if (mode === 'failures') await failures();
  else if (mode === 'line-ends') await lineEnds();
  else if (mode === 'links') await links();
  else if (mode === 'annotated') await annotatedView();
  else if (mode === 'names') await names();
  else if (mode === 'access') await access();
  else if (mode === 'start') await start();
  else if (mode === 'offline') {
    await newVersion();
    await offline();
  }
  else throw new Error(`unknown mode ${mode}`);
});
