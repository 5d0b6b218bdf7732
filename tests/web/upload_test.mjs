// The upload over Web Serial against a played controller: a fake
// navigator.serial injected into the page before it loads.
//
//   node upload_test.mjs SITE EXAMPLES_DIR
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { Check, cp437, launchBrowser, openPage, serveSite, shownRun } from './harness.mjs';

const [siteArg, examplesDir] = process.argv.slice(2);
const site = await serveSite(resolve(siteArg));
const browser = await launchBrowser();
const check = new Check('browser upload');

// Runs in the page: a serial port that answers each request byte with the
// pieces of its reply, one piece every `gap` milliseconds, and records what
// the page did with it.
function fakeSerial(play) {
  const record = { options: null, signals: null, written: [], closed: false, locked: false };
  window.fakeSerial = record;
  const port = {
    readable: null,
    writable: null,
    async open(options) {
      if (play.openFails) throw new DOMException('Failed to open serial port.', 'NetworkError');
      record.options = options;
      let source;
      port.readable = new ReadableStream({ start(controller) { source = controller; } });
      // Bytes the port holds from before, there as soon as it is open.
      if (play.stale) source.enqueue(new Uint8Array(play.stale));
      if (play.lostAfter) {
        // The adapter pulled out: the stream fails and the port has none.
        setTimeout(() => {
          source.error(new DOMException('The device has been lost.', 'NetworkError'));
          port.readable = null;
        }, play.lostAfter);
      }
      port.writable = new WritableStream({
        write(chunk) {
          for (const byte of chunk) {
            record.written.push(byte);
            const pieces = play.replies[byte] || [];
            pieces.forEach((piece, i) => {
              setTimeout(() => {
                if (!record.closed) source.enqueue(new Uint8Array(piece));
              }, (i + 1) * play.gap);
            });
          }
        },
      });
    },
    async setSignals(signals) {
      record.signals = signals;
    },
    async close() {
      record.locked = Boolean(port.readable?.locked || port.writable?.locked);
      if (record.locked) throw new TypeError('the streams are locked');
      record.closed = true;
      port.readable = null;
      port.writable = null;
    },
  };
  Object.defineProperty(navigator, 'serial', {
    value: { requestPort: async () => port, getPorts: async () => [port] },
  });
}

const bytes = (text) => Array.from(Buffer.from(text, 'latin1'));
// Splits `data` into pieces of `size` bytes, as a line at 9600 baud brings
// them between two polls.
function pieces(data, size) {
  const out = [];
  for (let at = 0; at < data.length; at += size) out.push(data.slice(at, at + size));
  return out;
}

const program = Array.from(readFileSync(join(examplesDir, 'DEMO.BIN')).subarray(4));
const demoListing = readFileSync(join(examplesDir, 'DEMO.LST'));
const identification = bytes('CCTRL-BASIC 1.10\r');
const head = 'Ich hole den EEPROM-Inhalt der über COM1 angeschlossenen C-Control.\nIch verbinde mit der C-Control.';

async function upload(name, play, act) {
  const page = await openPage(browser, site.url, { script: fakeSerial, argument: play });
  await page.evaluate(() => {
    document.body.dataset.state = 'asking';
  });
  const started = Date.now();
  await page.click('#upload');
  if (act) await act(page);
  await page.waitForFunction(() => document.body.dataset.state === 'done');
  const seconds = (Date.now() - started) / 1000;
  const shown = await shownRun(page);
  const record = await page.evaluate(() => window.fakeSerial);
  const stopDisabled = await page.$eval('#stop', (button) => button.disabled);
  check.truthy(`${name}: the port is closed`, record.closed || play.openFails);
  check.truthy(`${name}: Stop is off again`, stopDisabled);
  check.equal(`${name}: page errors`, page.errors.join('\n'), '');
  await page.close();
  return { shown, record, seconds };
}

try {
  // Success: both replies in pieces, the program with CR, LF, 26 and zero
  // bytes, listed as the command line lists DEMO.BIN.
  {
    const reply = [...bytes(`${program.length}\r`), ...program];
    const { shown, record } = await upload('success', {
      gap: 30, replies: { 1: pieces(identification, 5), 3: pieces(reply, 64) },
    });
    check.equal('success: settings', JSON.stringify(record.options),
      JSON.stringify({ baudRate: 9600, dataBits: 8, parity: 'none', stopBits: 1, flowControl: 'none' }));
    check.equal('success: DTR and RTS', JSON.stringify(record.signals),
      JSON.stringify({ dataTerminalReady: true, requestToSend: true }));
    check.equal('success: requests', record.written.join(','), '1,3');
    check.truthy('success: screen', shown.screen.endsWith(
      `${head} Fertig!\nIch lese den CCONTROL-Code.\n${program.length} Byte erfolgreich empfangen.\n\nProgrammende.\n`));
    check.bytes('success: download', shown.download, demoListing);
    check.equal('success: listing panel', shown.listing, cp437(demoListing).replaceAll('\r\n', '\n'));
    check.equal('success: download name', shown.downloadName, 'COM1.LST');
  }

  // A byte the port holds from before is dropped before the first request.
  {
    const reply = [...bytes(`${program.length}\r`), ...program];
    const { shown } = await upload('stale byte', {
      gap: 30, stale: bytes('x'), replies: { 1: [identification], 3: pieces(reply, 64) },
    });
    check.truthy('stale byte: screen', shown.screen.endsWith(
      `${head} Fertig!\nIch lese den CCONTROL-Code.\n${program.length} Byte erfolgreich empfangen.\n\nProgrammende.\n`));
    check.bytes('stale byte: download', shown.download, demoListing);
  }

  // No answer: the silence ends the wait after somewhat more than 0.75 s.
  {
    const { shown, record, seconds } = await upload('no answer', { gap: 30, replies: {} });
    check.truthy('no answer: screen', shown.screen.endsWith(`${head} Antwortet nicht!\n`));
    check.equal('no answer: requests', record.written.join(','), '1');
    check.equal('no answer: no listing', shown.download.length, 0);
    check.truthy(`no answer: waited for the silence (${seconds} s)`, seconds > 0.75 && seconds < 5);
  }

  // A reply that does not end with CR is no identification.
  {
    const { shown } = await upload('identification without CR', {
      gap: 30, replies: { 1: [bytes('CCTRL-BASIC 1.10')] },
    });
    check.truthy('identification without CR: screen', shown.screen.endsWith(`${head} Antwortet nicht!\n`));
  }

  // Transmission errors: a byte missing, and a count written with a leading
  // zero.
  for (const [what, reply] of [
    ['a byte missing', [...bytes(`${program.length}\r`), ...program.slice(1)]],
    ['count 03', [...bytes('03\r'), 1, 2, 3]],
  ]) {
    const { shown } = await upload(what, { gap: 30, replies: { 1: [identification], 3: pieces(reply, 64) } });
    check.truthy(`${what}: screen`, shown.screen.endsWith(
      `${head} Fertig!\nIch lese den CCONTROL-Code.\n Übertragungsfehler!\n`));
    check.equal(`${what}: no listing`, shown.download.length, 0);
  }

  // An empty program: the count 0 and nothing to list.
  {
    const { shown } = await upload('empty program', { gap: 30, replies: { 1: [identification], 3: [bytes('0\r')] } });
    check.truthy('empty program: screen', shown.screen.endsWith(
      'Ich lese den CCONTROL-Code.\n0 Byte erfolgreich empfangen.\n\nProgrammende.\n'));
  }

  // Esc pressed in the page, and the Stop button, while a reply is awaited;
  // a controller that keeps talking never ends the wait by silence.
  const endless = { gap: 200, replies: { 1: Array(40).fill(bytes('x')) } };
  for (const [what, act] of [
    ['Esc', async (page) => {
      await new Promise((r) => setTimeout(r, 400));
      await page.keyboard.press('a');
      await page.keyboard.press('Escape');
    }],
    ['Stop', async (page) => {
      await new Promise((r) => setTimeout(r, 400));
      await page.click('#stop');
    }],
  ]) {
    const { shown, seconds } = await upload(what, endless, act);
    check.truthy(`${what}: screen`, shown.screen.endsWith(`${head}**BREAK**\n`));
    check.truthy(`${what}: ends at once (${seconds} s)`, seconds < 2);
  }

  // The port gone while a reply is awaited: the browser's reason on the
  // screen, and the port closed all the same.
  {
    const { shown, record } = await upload('port lost', { lostAfter: 300, gap: 30, replies: {} });
    check.truthy('port lost: screen', shown.screen.endsWith(
      `${head}\nmeldor: COM1: The device has been lost.\n`));
    check.truthy('port lost: closed', record.closed);
  }

  // A port that cannot be opened: the browser's reason on the screen.
  {
    const { shown } = await upload('open fails', { openFails: true, gap: 30, replies: {} });
    check.truthy('open fails: screen', shown.screen.endsWith(
      'angeschlossenen C-Control.\nmeldor: COM1: Failed to open serial port.\n'));
  }

  // Without Web Serial the button says so and does nothing.
  {
    const page = await openPage(browser, site.url, {
      script: () => { delete Navigator.prototype.serial; }, argument: null,
    });
    const button = await page.$eval('#upload', (b) => ({ disabled: b.disabled, text: b.textContent }));
    check.truthy('no Web Serial: button off', button.disabled);
    check.truthy(`no Web Serial: button says so (${button.text})`, /no Web Serial/.test(button.text));
    await page.close();
  }
} catch (error) {
  check.truthy(`no exception (${error.stack})`, false);
} finally {
  await browser.close();
  site.close();
}
check.finish();
