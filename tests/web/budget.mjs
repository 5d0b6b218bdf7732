// The page's budget: the gzipped size of the site's wasm and scripts (the
// service worker and the table of messages included), and the time from
// choosing a file of a 32 KiB program (32767 bytes, the largest image) to
// its annotated view shown with its links and its index, measured in the
// browser: from the change event of the file input to the first frame
// after the listing is in its panel. Two programs: the demo program
// repeated (its first copy runs, the rest is its table), and one whose
// every line runs (blocks of PUSH BYTE[n], IF NOT STACK THEN the next
// block, POP WORD[n], for n from 1 to 256 in turn). With a folder of real
// DAT files, three of them too, from the same choice to the same frame.
// Prints the figures; a benchmark, not a test.
//
//   node budget.mjs SITE EXAMPLES_DIR [CORPUS_DIR]
import { copyFileSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser, openPage, serveSite, tempDir } from './harness.mjs';

const siteDir = resolve(process.argv[2]);
let total = 0;
for (const file of ['meldor-core.wasm', 'meldor-core.js', 'meldor.js', 'start.js', 'messages.js', 'sw.js']) {
  const bytes = readFileSync(join(siteDir, file));
  const gzipped = gzipSync(bytes, { level: 9 }).length;
  total += gzipped;
  console.log(`${file}: ${bytes.length} bytes, ${gzipped} gzipped`);
}
console.log(`wasm and scripts: ${total} bytes gzipped (${(total / 1024).toFixed(1)} KiB)`);

// The demo program, repeated.
const demo = Array.from(readFileSync(join(resolve(process.argv[3]), 'DEMO.BIN')).subarray(4));
const program = [];
while (program.length < 32767) program.push(...demo);
program.length = 32767;
const dir = tempDir();
writeFileSync(join(dir, 'BIG.BIN'), Buffer.from([0, 0, 0, 0, ...program]));
const lines = ['CCTRL-BASIC', String(program.length)];
for (let at = 0; at < program.length; at += 32) {
  lines.push(program.slice(at, at + 32).map((byte) => `${byte} `).join(''));
}
writeFileSync(join(dir, 'BIG.DAT'), lines.join('\r\n') + '\r\n');
const runs = [];
for (let n = 0; runs.length < 32767; ++n) {
  const next = 4 + runs.length + 7;
  runs.push(0x16, n & 255, 0x04, next >> 8, next & 255, 0x1a, n & 255);
}
runs.length = 32767;
writeFileSync(join(dir, 'RUNS.BIN'), Buffer.from([0, 0, 0, 0, ...runs]));

const site = await serveSite(siteDir);
const browser = await launchBrowser();
const page = await openPage(browser, site.url);
const programs = ['BIG.BIN', 'BIG.DAT', 'RUNS.BIN'];
const corpus = process.argv[4];
for (const name of ['sample_013.DAT', 'signal_lights.DAT', 'multitask_demo.DAT']) {
  if (!corpus || !existsSync(join(corpus, name))) continue;
  copyFileSync(join(corpus, name), join(dir, name));
  programs.push(name);
}
for (const name of programs) {
  const times = [];
  const drawnTimes = [];
  for (let round = 0; round < 11; ++round) {
    await page.evaluate(() => {
      document.body.dataset.state = 'picking';
      window.budget = new Promise((resolveTime) => {
        document.querySelector('#file').addEventListener('change', (event) => {
          const chosen = event.timeStamp;
          window.chosen = chosen;
          const watch = new MutationObserver(() => {
            if (document.body.dataset.state !== 'done') return;
            watch.disconnect();
            requestAnimationFrame(() => resolveTime(performance.now() - chosen));
          });
          watch.observe(document.body, { attributes: true });
        }, { once: true });
      });
    });
    const input = await page.$('#file');
    await input.uploadFile(join(dir, name));
    times.push(await page.evaluate(() => window.budget));
    // Then the blocks are laid out while the page is idle, the last one
    // (to a frame, as the wait polls) this long after the choice.
    await page.waitForFunction(() => document.querySelector('#listing').dataset.drawn === 'all');
    drawnTimes.push(await page.evaluate(() => performance.now() - window.chosen));
  }
  const lines = await page.$eval('#listing', (listing) => listing.textContent.split('\n').length);
  const links = await page.$$eval('#listing a, #index a', (found) => found.length);
  times.sort((a, b) => a - b);
  drawnTimes.sort((a, b) => a - b);
  console.log(`${name}: listed and shown (${lines} lines, ${links} links) in ${times[5].toFixed(1)} ms (median of 11; ` +
    `fastest ${times[0].toFixed(1)} ms, slowest ${times[10].toFixed(1)} ms); every block laid out after ` +
    `${drawnTimes[5].toFixed(0)} ms`);
}
await browser.close();
site.close();
