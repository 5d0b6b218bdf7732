// The serial port of an upload, through Web Serial. The port is opened at
// 9600 baud 8N1 and read without a pause into a store that the program
// polls; the program's requests are written one at a time; and every step of
// the close has a time limit, so that a port that hangs (a write that never
// ends, an adapter gone) is still let go. A port whose close did not end in
// time is remembered: its next open waits for that close a while, and says
// what to do when the port is still open.
import { errorText } from './text.js';

const lineSettings = { baudRate: 9600, dataBits: 8, parity: 'none', stopBits: 1, flowControl: 'none' };
// The time limit of each step of the close, in milliseconds.
const stepLimit = 1000;
// Line errors in a row without a byte between them that end the reading: a
// line that does nothing else.
const lineErrorsInARow = 16;
const unfinishedCloses = new WeakMap();
const timedOut = Symbol('timed out');
const disconnected = 'The serial port was disconnected.';

// A promise that gives up after `ms` milliseconds with `fallback`.
function within(promise, ms, fallback) {
  let timer;
  return Promise.race([
    promise,
    new Promise((resolve) => { timer = setTimeout(() => resolve(fallback), ms); }),
  ]).finally(() => clearTimeout(timer));
}

// Opens `port` for an upload; rejects with the reason it cannot be opened.
export async function openSerial(port) {
  const earlier = unfinishedCloses.get(port);
  if (earlier) await within(earlier, 2 * stepLimit);
  try {
    await port.open(lineSettings);
  } catch (error) {
    // The port of this page is open still: its last close did not end.
    if (error && error.name === 'InvalidStateError') {
      throw new Error('The port is still open: its last close did not end. Unplug the adapter, plug it in again and choose the port again.');
    }
    throw error;
  }
  try {
    await port.setSignals({ dataTerminalReady: true, requestToSend: true });
  } catch {
    // An adapter without modem lines: the upload does not need them.
  }
  return openedPort(port);
}

function openedPort(port) {
  const state = {
    chunks: [], waiting: 0, error: null, closing: false, requested: false, writing: false, written: 0, reader: null,
  };
  // The first failure is the one that counts: an adapter pulled out fails
  // the stream, the writes and the port's event, in any order.
  const fail = (text) => {
    if (state.error === null) state.error = text;
  };
  const onDisconnect = () => fail(disconnected);
  if (port.addEventListener) port.addEventListener('disconnect', onDisconnect);
  const writer = port.writable.getWriter();
  const reading = readInto(state, port, fail);
  return {
    // Takes the bytes of a request once its write has ended: 0 while a write
    // is under way (the program waits, watching its deadline and the keys),
    // -1 when the port has failed.
    write(bytes) {
      if (!state.requested) {
        // What the port held from before (an adapter just plugged in, an
        // earlier page) belongs to no reply.
        state.chunks = [];
        state.waiting = 0;
        state.requested = true;
      }
      if (state.error !== null) return -1;
      if (state.writing) return 0;
      if (state.written > 0) {
        const taken = Math.min(state.written, bytes.length);
        state.written = 0;
        return taken;
      }
      state.writing = true;
      writer.write(bytes.slice()).then(() => {
        state.writing = false;
        state.written = bytes.length;
      }, (error) => {
        state.writing = false;
        fail(errorText(error));
      });
      return 0;
    },
    // The number of bytes received and not yet read; -1 when the port has
    // failed.
    waiting() {
      return state.error !== null ? -1 : state.waiting;
    },
    failure() {
      return state.error;
    },
    read(size) {
      const bytes = new Uint8Array(size);
      let filled = 0;
      while (filled < size) {
        const chunk = state.chunks[0];
        const take = Math.min(chunk.length, size - filled);
        bytes.set(chunk.subarray(0, take), filled);
        filled += take;
        if (take === chunk.length) state.chunks.shift();
        else state.chunks[0] = chunk.subarray(take);
      }
      state.waiting -= size;
      return bytes;
    },
    async close() {
      state.closing = true;
      if (port.removeEventListener) port.removeEventListener('disconnect', onDisconnect);
      if (state.reader) await within(state.reader.cancel().catch(() => {}), stepLimit);
      await within(reading, stepLimit);
      if ((await within(writer.close().catch(() => {}), stepLimit, timedOut)) === timedOut) {
        writer.abort().catch(() => {});
      }
      writer.releaseLock();
      const closed = port.close().catch(() => {});
      if ((await within(closed, stepLimit, timedOut)) === timedOut) {
        unfinishedCloses.set(port, closed.then(() => unfinishedCloses.delete(port)));
      }
    },
  };
}

// Keeps what arrives until the program polls. A line error (a break, a
// framing or parity error) leaves a fresh stream to read on; a port that is
// gone leaves none, and fails the upload at the next poll or write.
async function readInto(state, port, fail) {
  let errors = 0;
  while (!state.closing) {
    const stream = port.readable;
    if (!stream) {
      fail(disconnected);
      return;
    }
    state.reader = stream.getReader();
    let ended = false;
    try {
      for (;;) {
        const { value, done } = await state.reader.read();
        if (done) {
          ended = true;
          break;
        }
        if (value.length > 0) {
          errors = 0;
          state.chunks.push(value);
          state.waiting += value.length;
        }
      }
    } catch (error) {
      // A port that is gone: a device lost is one pulled out.
      if (!state.closing && !port.readable) fail(error && error.name === 'NetworkError' ? disconnected : errorText(error));
      else if (!state.closing && ++errors >= lineErrorsInARow) fail(errorText(error));
    } finally {
      state.reader.releaseLock();
      state.reader = null;
    }
    // A stream that ended by itself, and is still the port's, gives nothing
    // more.
    if (state.error !== null || (ended && !state.closing && port.readable === stream)) {
      if (!state.closing) fail(disconnected);
      return;
    }
  }
}
