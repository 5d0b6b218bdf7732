// What the browser tests share: the site served on 127.0.0.1, headless
// Chromium driven through puppeteer-core, and helpers to pick files and read
// the page's panels and download.
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import {
  mkdtempSync, readFileSync, existsSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// Serves the site folder on 127.0.0.1 and a free port; every request is
// recorded, so that a test can tell what the page asked for. `headers` go
// with every answer; the folder served can be changed (`site.dir`), as a new
// release is put in the place of the old.
export async function serveSite(siteDir, { headers = {} } = {}) {
  const requests = [];
  const site = { dir: siteDir, requests };
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    requests.push(path);
    const file = join(site.dir, path === '/' ? 'index.html' : path);
    if (!file.startsWith(site.dir) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { ...headers, 'Content-Type': types[extname(file)] || 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return Object.assign(site, {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => {
      if (!server.listening) return;
      server.closeAllConnections();
      server.close();
    },
  });
}

export async function launchBrowser() {
  const executablePath = process.env.MELDOR_CHROMIUM || '/usr/bin/chromium-headless-shell';
  return puppeteer.launch({
    executablePath,
    headless: 'shell',
    args: ['--no-sandbox', '--disable-gpu'],
    protocolTimeout: 60000,
  });
}

// Code page 437 as Python knows it: the tests decode expected bytes with a
// table of their own, not with the page's.
const upperHalf = execFileSync('python3', [
  '-c',
  'import sys; sys.stdout.buffer.write(bytes(range(128, 256)).decode("cp437").encode("utf-8"))',
]).toString('utf-8');
export function cp437(bytes) {
  let text = '';
  for (const byte of bytes) text += byte < 128 ? String.fromCharCode(byte) : upperHalf[byte - 128];
  return text;
}

// `text` with LF line ends, as the page's panels show a listing.
export const lf = (text) => text.replaceAll('\r\n', '\n');

export async function openPage(browser, url, beforeLoad) {
  const page = await browser.newPage();
  page.setDefaultTimeout(20000);
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad.script, beforeLoad.argument);
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  page.errors = errors;
  return page;
}

// Picks `paths` in the file input and waits until the page has listed them.
export async function pickFiles(page, paths) {
  await page.evaluate(() => {
    document.body.dataset.state = 'picking';
  });
  const input = await page.$('#file');
  await input.uploadFile(...paths);
  await page.waitForFunction(() => document.body.dataset.state === 'done');
}

// The panels and the downloads of the run shown last: the exact listing's
// and the annotated one's; a run without a listing offers no download (its
// name is null, its bytes none).
export async function shownRun(page) {
  return page.evaluate(async () => {
    // The page's policy lets it fetch nothing but its own files: the bytes
    // are read from the Blob that the link's blob: address names.
    const offered = async (id) => {
      const download = document.getElementById(id);
      const shown = download.getClientRects().length > 0 && !download.hidden;
      return {
        name: shown ? download.download : null,
        bytes: shown ? Array.from(new Uint8Array(await download.blob.arrayBuffer())) : [],
      };
    };
    const exact = await offered('download');
    const annotated = await offered('download-annotated');
    return {
      screen: document.querySelector('#screen').textContent,
      listing: document.querySelector('#listing').textContent,
      downloadName: exact.name,
      download: exact.bytes,
      annotatedName: annotated.name,
      annotated: annotated.bytes,
      exactView: document.querySelector('#exact').getAttribute('aria-pressed') === 'true',
    };
  });
}

// Shows the exact listing, or with `exact` false the annotated one.
// The switch counts for the results shown later too.
export async function showView(page, exact) {
  await page.$eval('#exact', (button, wanted) => {
    if ((button.getAttribute('aria-pressed') === 'true') !== wanted) button.click();
  }, exact);
}

export function tempDir() {
  return mkdtempSync(join(tmpdir(), 'meldor-web-'));
}

// A file `name` with `bytes` in a folder of its own.
export function fileOf(name, bytes) {
  const path = join(tempDir(), name);
  writeFileSync(path, bytes);
  return path;
}

// What the page's live region said last.
export const statusOf = (page) => page.$eval('#status', (status) => status.textContent);

// Lets the page of `page` read and write the clipboard.
export async function allowClipboard(page) {
  await page.browserContext().overridePermissions(new URL(page.url()).origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
}

// Imports the info file at `path` into the shown result.
export async function importInfo(page, path) {
  await page.evaluate(() => { document.querySelector('#status').textContent = ''; });
  await (await page.$('#import')).uploadFile(path);
  await page.waitForFunction(() => document.querySelector('#status').textContent !== '');
}

// Runs the checks in `body`, an exception counting as a failed check; then
// closes the browser and the site, and reports.
export async function runChecks(check, browser, site, body) {
  try {
    await body();
  } catch (error) {
    check.truthy(`no exception (${error.stack})`, false);
  } finally {
    await browser.close();
    site.close();
  }
  check.finish();
}

// Collects failures; the test fails at the end when there are any.
export class Check {
  constructor(name) {
    this.name = name;
    this.failures = [];
    this.count = 0;
  }
  equal(what, actual, expected) {
    ++this.count;
    if (actual !== expected) {
      this.failures.push(`${what}:\n  expected ${JSON.stringify(expected)}\n  actual   ${JSON.stringify(actual)}`);
    }
  }
  bytes(what, actual, expected) {
    ++this.count;
    const a = Buffer.from(actual);
    const e = Buffer.from(expected);
    if (!a.equals(e)) {
      let at = 0;
      while (at < a.length && at < e.length && a[at] === e[at]) ++at;
      this.failures.push(`${what}: ${a.length} bytes instead of ${e.length}, first difference at byte ${at}`);
    }
  }
  truthy(what, value) {
    ++this.count;
    if (!value) this.failures.push(what);
  }
  finish() {
    for (const failure of this.failures) console.log(`FAIL ${failure}`);
    console.log(`${this.name}: ${this.count - this.failures.length} of ${this.count} checks passed`);
    process.exitCode = this.failures.length === 0 ? 0 : 1;
  }
}
