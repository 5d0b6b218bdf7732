// The upload over Web Serial against a played controller: a fake
// navigator.serial injected into the page before it loads.
//
//   node upload_test.mjs SITE cases EXAMPLES_DIR      uploads, their messages, Esc and Stop, the queue
//   node upload_test.mjs SITE failures EXAMPLES_DIR   Web Serial as it fails, and the port chosen again
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import {
  Check, cp437, launchBrowser, lf, openPage, runChecks, serveSite, shownRun, showView,
} from './harness.mjs';

const [siteArg, mode, examplesDir] = process.argv.slice(2);
const site = await serveSite(resolve(siteArg));
const browser = await launchBrowser();
const check = new Check(`browser upload ${mode}`);

// Runs in the page: a serial port that answers each request byte with the
// pieces of its reply, one piece every `gap` milliseconds, and records what
// the page did with it. `play` (window.fakePlay, which a test may change
// between two uploads) also says how the port fails:
//   stale            bytes the port holds from before, there when it opens
//   openFails        the open rejects, as for a port that another program has
//   openAtStart      the port is open already (as after a close that did not
//                    end): the open rejects with InvalidStateError until
//                    fakeSerial.replug()
//   lostAfter        ms: the adapter pulled out: the stream fails, the port
//                    has none, writes fail at once, the port's disconnect event
//   disconnectAfter  ms: the disconnect event alone
//   lineErrorAfter   [ms, name]: a line error (BreakError, FramingError,
//                    ParityError) fails the stream; a fresh one reads on
//   foreignChunkAfter ms: something that is no bytes comes in
//   writeHangs       writes never end; writeRejects: they reject
//   cancelHangs      the stream's cancel never settles
//   closeHangs       the close never settles (the port stays open);
//                    closeLate: ms after which it does
//   throttle         the page's timers run only at whole seconds, as in a
//                    tab in the background (the port's own timing is not)
function fakeSerial(play) {
  const record = { options: null, signals: null, written: [], closed: false, locked: false, requests: 0, opens: 0, lost: 0 };
  window.fakeSerial = record;
  window.fakePlay = play;
  const later = window.setTimeout.bind(window);
  if (play.throttle) {
    const start = performance.now();
    window.setTimeout = (callback, ms = 0, ...rest) => {
      const due = performance.now() - start + ms;
      return later(callback, Math.ceil(due / 1000) * 1000 - (performance.now() - start), ...rest);
    };
  }
  let isOpen = Boolean(play.openAtStart);
  let readable = null;
  let source = null;
  let fatal = false;
  // A fresh stream, as the port makes one after a line error.
  // The port's buffer holds 255 bytes that the page has not read yet; what
  // comes beyond them is lost, as at a serial port's overrun.
  const freshStream = () => {
    readable = new ReadableStream({
      start(controller) { source = controller; },
      cancel() { return play.cancelHangs ? new Promise(() => {}) : undefined; },
    }, new ByteLengthQueuingStrategy({ highWaterMark: 255 }));
    return readable;
  };
  // What the controller sends reaches the port only while it is open, and
  // only in the session of the request it answers.
  let session = 0;
  const send = (bytes, of) => {
    if (of !== session || !isOpen || fatal) return;
    if (source.desiredSize < bytes.length) {
      record.lost += bytes.length;
      return;
    }
    try {
      source.enqueue(bytes);
    } catch {
      // A stream that the page has cancelled takes nothing more.
    }
  };
  const port = Object.assign(new EventTarget(), {
    writable: null,
    async open(options) {
      ++record.opens;
      if (isOpen) throw new DOMException('The port is already open.', 'InvalidStateError');
      if (play.openFails) throw new DOMException('Failed to open serial port.', 'NetworkError');
      isOpen = true;
      fatal = false;
      ++session;
      record.closed = false;
      record.options = options;
      freshStream();
      if (play.stale) source.enqueue(new Uint8Array(play.stale));
      if (play.lostAfter) {
        later(() => {
          fatal = true;
          source.error(new DOMException('The device has been lost.', 'NetworkError'));
          port.dispatchEvent(new Event('disconnect'));
        }, play.lostAfter);
      }
      if (play.disconnectAfter) later(() => port.dispatchEvent(new Event('disconnect')), play.disconnectAfter);
      if (play.lineErrorAfter) {
        const [ms, name] = play.lineErrorAfter;
        later(() => {
          const failed = source;
          readable = null;
          failed.error(new DOMException(`A ${name} was detected.`, name));
        }, ms);
      }
      if (play.foreignChunkAfter) later(() => source.enqueue('no bytes'), play.foreignChunkAfter);
      port.writable = new WritableStream({
        write(chunk) {
          if (fatal || play.writeRejects) return Promise.reject(new DOMException('Failed to write to the port.', 'NetworkError'));
          if (play.writeHangs) return new Promise(() => {});
          for (const byte of chunk) {
            record.written.push(byte);
            const of = session;
            (play.replies[byte] || []).forEach((piece, i) => later(() => send(new Uint8Array(piece), of), (i + 1) * play.gap));
          }
          return undefined;
        },
      });
      return undefined;
    },
    async setSignals(signals) {
      record.signals = signals;
    },
    async close() {
      record.locked = Boolean(readable?.locked || port.writable?.locked);
      if (record.locked) throw new TypeError('the streams are locked');
      readable = null;
      port.writable = null;
      if (play.closeHangs) return new Promise(() => {});
      if (play.closeLate) await new Promise((resolve) => { later(resolve, play.closeLate); });
      record.closed = true;
      isOpen = false;
      return undefined;
    },
  });
  Object.defineProperty(port, 'readable', { get: () => (!isOpen || fatal ? null : readable || freshStream()) });
  // The adapter pulled out and plugged in again: the port is closed.
  record.replug = () => {
    isOpen = false;
    fatal = false;
  };
  window.fakeReplug = () => record.replug();
  const requestPort = async () => {
    ++record.requests;
    if (play.requestFails) throw new DOMException(play.requestFails.message, play.requestFails.name);
    return port;
  };
  Object.defineProperty(navigator, 'serial', { value: { requestPort, getPorts: async () => [port] } });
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

// One upload on `page`, to its end: what it showed, what the port saw and
// how long it took. The port is closed at the end unless `closes` is false
// (a close that never ends), and it is never left locked.
async function uploadOn(page, name, act, closes = true) {
  await page.evaluate(() => {
    document.body.dataset.state = 'asking';
  });
  const started = Date.now();
  await page.click('#upload');
  if (act) await act(page);
  await page.waitForFunction(() => document.body.dataset.state === 'done');
  const seconds = (Date.now() - started) / 1000;
  const shown = await shownRun(page);
  await showView(page, true);
  shown.exactListing = (await shownRun(page)).listing;
  await showView(page, false);
  shown.heading = await page.$eval('#shown-name', (h) => h.textContent);
  shown.glosses = await page.$eval('#glosses', (g) => g.textContent);
  const record = await page.evaluate(() => window.fakeSerial);
  const played = await page.evaluate(() => window.fakePlay);
  if (closes && !played.openFails && !played.openAtStart) check.truthy(`${name}: the port is closed`, record.closed);
  check.truthy(`${name}: the port is not left locked`, !record.locked);
  check.truthy(`${name}: Stop is off again`, await page.$eval('#stop', (button) => button.disabled));
  return { shown, record, seconds };
}

async function upload(name, play, act) {
  const page = await openPage(browser, site.url, { script: fakeSerial, argument: play });
  const ended = await uploadOn(page, name, act);
  check.equal(`${name}: page errors`, page.errors.join('\n'), '');
  await page.close();
  return ended;
}

const programReply = [...bytes(`${program.length}\r`), ...program];
const goodReplies = { 1: [identification], 3: pieces(programReply, 64) };
const listedScreen = `${head} Fertig!\nIch lese den CCONTROL-Code.\n${program.length} Byte erfolgreich empfangen.\n\nProgrammende.\n`;

// Web Serial as it fails: each failure ends in a clear message, and the
// port can be chosen again (after it was plugged in again where the message
// says so) and then lists the program.
async function failures() {
  for (const [what, play, screenEnd, says, replug] of [
    ['a port open already', { openAtStart: true },
      'angeschlossenen C-Control.\nmeldor: COM1: The port is still open: its last close did not end. Unplug the adapter, plug it in again and choose the port again.\n',
      'The browser could not open the serial port.', true],
    ['writes that reject', { writeRejects: true },
      'angeschlossenen C-Control.\nmeldor: COM1: Failed to write to the port.\n',
      'The serial port failed during the upload; the page has closed it.', false],
    ['pulled out', { lostAfter: 1400, gap: 100, replies: { 1: [identification], 3: pieces(programReply, 8) } },
      '\nmeldor: COM1: The serial port was disconnected.\n',
      'The serial port failed during the upload; the page has closed it.', true],
    ['lost while the identification is awaited', { lostAfter: 300, gap: 30, replies: {} },
      'Ich verbinde mit der C-Control.\nmeldor: COM1: The serial port was disconnected.\n',
      'The serial port failed during the upload; the page has closed it.', true],
  ]) {
    const page = await openPage(browser, site.url, { script: fakeSerial, argument: { gap: 30, replies: goodReplies, ...play } });
    const failed = await uploadOn(page, what);
    check.truthy(`${what}: screen (${failed.shown.screen})`, failed.shown.screen.endsWith(screenEnd));
    check.truthy(`${what}: explained (${failed.shown.glosses})`, failed.shown.glosses.includes(says));
    check.truthy(`${what}: ended at once (${failed.seconds} s)`, failed.seconds < 5);
    await page.evaluate((plugged, replies) => {
      Object.assign(window.fakePlay, {
        openAtStart: false, writeRejects: false, lostAfter: 0, gap: 30, replies,
      });
      if (plugged) window.fakeReplug();
    }, replug, goodReplies);
    const again = await uploadOn(page, `${what}, chosen again`);
    check.bytes(`${what}, chosen again: the listing (${again.shown.screen})`, again.shown.download, demoListing);
    check.equal(`${what}: page errors`, page.errors.join('\n'), '');
    await page.close();
  }

  // A step of the close that never settles: the upload ends with its
  // listing all the same, within the time limits, and the next choice of the
  // port lists again, says that it is still open, or waits for a close that
  // ends late.
  for (const [what, play, next] of [
    ['a cancel that never settles', { cancelHangs: true }, 'listed'],
    ['a close that never settles', { closeHangs: true }, 'still open'],
    ['a close that ends late', { closeLate: 1500 }, 'listed late'],
  ]) {
    const page = await openPage(browser, site.url, { script: fakeSerial, argument: { gap: 30, replies: goodReplies, ...play } });
    const closes = next === 'listed';
    const first = await uploadOn(page, what, null, closes);
    check.bytes(`${what}: the listing`, first.shown.download, demoListing);
    check.truthy(`${what}: within the time limits (${first.seconds} s)`, first.seconds < 6);
    const second = await uploadOn(page, `${what}, chosen again`, null, closes);
    if (next !== 'still open') {
      check.bytes(`${what}, chosen again: the listing`, second.shown.download, demoListing);
    } else {
      check.truthy(`${what}, chosen again: says so (${second.shown.screen})`,
        second.shown.screen.endsWith('meldor: COM1: The port is still open: its last close did not end. Unplug the adapter, plug it in again and choose the port again.\n'));
      await page.evaluate(() => {
        window.fakePlay.closeHangs = false;
        window.fakeReplug();
      });
      const third = await uploadOn(page, `${what}, plugged in again`);
      check.bytes(`${what}, plugged in again: the listing`, third.shown.download, demoListing);
    }
    check.equal(`${what}: page errors`, page.errors.join('\n'), '');
    await page.close();
  }

  // Line errors that the stream survives: the upload reads on in a fresh
  // stream, and the listing is the same.
  for (const name of ['BreakError', 'FramingError', 'ParityError']) {
    const { shown } = await upload(name, { gap: 30, lineErrorAfter: [500, name], replies: goodReplies });
    check.equal(`${name}: screen`, shown.screen.slice(-listedScreen.length), listedScreen);
    check.bytes(`${name}: the listing`, shown.download, demoListing);
  }

  // In a tab in the background, whose timers run at most once a second, the
  // upload gives the same listing as in front, with nothing lost: a program
  // of 1040 bytes, at the line's speed (96 bytes every 0.1 s).
  {
    const long = Array(8).fill(program).flat();
    const reply = { 1: [identification], 3: pieces([...bytes(`${long.length}\r`), ...long], 96) };
    const front = await upload('in front', { gap: 100, replies: reply });
    const back = await upload('in the background', { gap: 100, throttle: true, replies: reply });
    check.truthy(`in front: listed (${front.shown.screen})`, front.shown.screen.endsWith(`${long.length} Byte erfolgreich empfangen.\n\nProgrammende.\n`));
    check.equal('in the background: screen', back.shown.screen, front.shown.screen);
    check.bytes('in the background: the same listing', back.shown.download, front.shown.download);
    check.equal('in the background: no byte lost', back.record.lost, 0);
    check.truthy(`in the background: the timers were slow (${back.seconds} s against ${front.seconds} s)`, back.seconds > front.seconds + 1);
  }

  // A write that never ends is the program's to time out: its 2 seconds,
  // its message, and Esc heard meanwhile.
  {
    const { shown, record, seconds } = await upload('write never completes', { writeHangs: true, gap: 30, replies: {} });
    check.truthy(`write never completes: screen (${shown.screen})`, shown.screen.endsWith('angeschlossenen C-Control.\nmeldor: COM1: write timed out\n'));
    check.truthy(`write never completes: explained (${shown.glosses})`, shown.glosses.includes('did not take the request within 2 seconds'));
    check.truthy(`write never completes: within the time limits (${seconds} s)`, seconds > 1.9 && seconds < 6);
    check.truthy('write never completes: unlocked', !record.locked);
    const stopped = await upload('Esc while a write hangs', { writeHangs: true, gap: 30, replies: {} }, async (page) => {
      await page.waitForFunction(() => document.querySelector('#screen').textContent.includes('angeschlossenen'));
      await new Promise((r) => setTimeout(r, 300));
      await page.keyboard.press('Escape');
    });
    check.truthy(`Esc while a write hangs: screen (${stopped.shown.screen})`, stopped.shown.screen.endsWith('angeschlossenen C-Control.\n**BREAK**\n'));
    check.truthy(`Esc while a write hangs: at once (${stopped.seconds} s)`, stopped.seconds < 1.5);
  }
}

async function cases() {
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
    check.equal('success: the annotated listing', `${shown.annotatedName} ${shown.listing.includes('GOSUB SUB_0071')}`, 'COM1.ANN true');
    check.equal('success: listing panel', shown.exactListing, lf(cp437(demoListing)));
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
    check.truthy(`${what}: explained (${shown.glosses})`, shown.glosses.startsWith('Esc was pressed while waiting'));
    check.truthy(`${what}: ends at once (${seconds} s)`, seconds < 2);
  }

  // A port that cannot be opened: the browser's reason on the screen.
  {
    const { shown } = await upload('open fails', { openFails: true, gap: 30, replies: {} });
    check.truthy('open fails: screen', shown.screen.endsWith(
      'angeschlossenen C-Control.\nmeldor: COM1: Failed to open serial port.\n'));
  }

  // While an upload runs: its messages show as they arrive, Upload is off
  // and a second click asks for no port, a file picked meanwhile is queued;
  // the result carries its time.
  {
    let during = null;
    const { shown, record } = await upload('while running', endless, async (page) => {
      await page.waitForFunction(() => document.querySelector('#screen').textContent.includes('Ich verbinde'));
      await page.click('#upload');
      await (await page.$('#file')).uploadFile(join(examplesDir, 'DEMO.DAT'));
      await page.waitForFunction(() => document.querySelector('#result-list li:last-child .open').textContent.startsWith('DEMO'));
      during = await page.evaluate(() => ({
        screen: document.querySelector('#screen').textContent,
        heading: document.querySelector('#shown-name').textContent,
        upload: document.querySelector('#upload').disabled,
        results: [...document.querySelectorAll('#result-list li')].map((li) => `${li.className}:${li.textContent}`),
      }));
      await page.click('#stop');
    });
    check.truthy(`while running: the screen so far (${during.screen})`, during.screen.endsWith(head));
    check.truthy(`while running: heading (${during.heading})`, /^Upload \d\d:\d\d:\d\d \(running\)$/.test(during.heading));
    check.truthy('while running: Upload off', during.upload);
    check.equal('while running: the file queued', during.results[1], 'queued:DEMO.DAT (queued)×');
    check.equal('while running: one port asked for', record.requests, 1);
    check.truthy(`while running: the upload's result (${during.results[0]})`, /^running:Upload \d\d:\d\d:\d\d \(running\)×$/.test(during.results[0]));
    check.truthy('while running: the queued file listed after it', shown.screen.includes('Eingabedatei: "DEMO.DAT"'));
  }

  // Another result looked at while an upload runs shows its own messages
  // only, not those the upload prints meanwhile.
  {
    let seen = null;
    let live = null;
    await upload('another result meanwhile', endless, async (page) => {
      await page.waitForFunction(() => document.querySelector('#screen').textContent.includes('Ich verbinde'));
      await page.evaluate(async (file) => {
        const picked = new DataTransfer();
        picked.items.add(new File([new Uint8Array(file)], 'DEMO.DAT'));
        document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: picked, bubbles: true, cancelable: true }));
      }, Array.from(readFileSync(join(examplesDir, 'DEMO.DAT'))));
      await page.click('#stop');
      await page.waitForFunction(() => document.body.dataset.state === 'done');
      // A second upload, and the finished ones looked at while it runs.
      await page.click('#upload');
      await page.waitForFunction(() => document.querySelector('#screen').textContent.includes('Ich verbinde'));
      await page.click('#result-list li:nth-child(2) .open');
      await page.evaluate(() => {
        window.mixed = [];
        new MutationObserver(() => {
          const heading = document.querySelector('#shown-name').textContent;
          const screen = document.querySelector('#screen').textContent;
          if (heading === 'DEMO.DAT' && !screen.endsWith('Programmende.\n')) window.mixed.push(screen);
        }).observe(document.querySelector('#screen'), { childList: true, characterData: true, subtree: true });
      });
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => document.querySelector('#result-list li:last-child').className === 'failed');
      seen = await page.evaluate(() => window.mixed.join('|'));
      await page.click('#result-list li:last-child .open');
      live = await page.$eval('#shown-name', (heading) => heading.textContent);
    });
    check.equal('another result meanwhile: its own messages only', seen, '');
    check.truthy(`another result meanwhile: the upload's result (${live})`, /^Upload \d\d:\d\d:\d\d: failed$/.test(live));
  }

  // The adapter pulled out while the program comes: the upload ends with
  // the port's message.
  {
    const reply = [...bytes(`${program.length}\r`), ...program];
    const { shown, record } = await upload('disconnect', {
      gap: 100, disconnectAfter: 1400, replies: { 1: [identification], 3: pieces(reply, 8) },
    });
    check.truthy(`disconnect: screen (${shown.screen})`, shown.screen.includes('Ich lese den CCONTROL-Code.') &&
      shown.screen.endsWith('meldor: COM1: The serial port was disconnected.\n'));
    check.truthy('disconnect: in the middle of the reply', record.written.join(',') === '1,3');
    check.equal('disconnect: no listing', shown.download.length, 0);
  }

  // The page's side failing under the program: the port is closed, the run
  // shown as failed, and the next run has a program that works.
  {
    let next = null;
    const { shown } = await upload('the page fails', { foreignChunkAfter: 300, gap: 30, replies: {} }, async (page) => {
      await page.waitForFunction(() => document.body.dataset.state === 'done');
      await page.evaluate(() => { document.body.dataset.state = 'picking'; });
      await (await page.$('#file')).uploadFile(join(examplesDir, 'DEMO.DAT'));
      await page.waitForFunction(() => document.body.dataset.state === 'done');
      next = await page.$eval('#result-list li:last-child', (li) => li.className);
      await page.click('#result-list li:first-child .open');
    });
    check.equal('the page fails: the next run lists', next, 'listed');
    check.truthy(`the page fails: marked (${shown.heading})`, shown.heading.endsWith(': failed'));
    check.truthy(`the page fails: said (${shown.glosses})`, shown.glosses.includes("The page's program stopped unexpectedly"));
  }

  // A chooser closed without a port is no failure; a port that cannot be
  // chosen says why.
  for (const [what, failure, note] of [
    ['chooser closed', { name: 'NotFoundError', message: 'No port selected by the user.' }, null],
    ['no access', { name: 'SecurityError', message: 'Access denied.' }, 'No port could be chosen: Access denied.'],
  ]) {
    const page = await openPage(browser, site.url, { script: fakeSerial, argument: { requestFails: failure, replies: {} } });
    await page.click('#upload');
    await page.waitForFunction(() => !document.querySelector('#upload').disabled);
    const seen = await page.evaluate(() => {
      const serialNote = document.querySelector('#serial-note');
      return { note: serialNote.hidden ? null : serialNote.textContent, results: document.querySelectorAll('#result-list li').length };
    });
    check.equal(`${what}: note`, seen.note, note);
    check.equal(`${what}: no result`, seen.results, 0);
    await page.close();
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
}

await runChecks(check, browser, site, async () => {
  if (mode === 'cases') await cases();
  else if (mode === 'failures') await failures();
  else throw new Error(`unknown mode ${mode}`);
});
