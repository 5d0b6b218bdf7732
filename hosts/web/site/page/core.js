// The bridge to the program (meldor-core.js and its wasm). The program runs
// one run at a time; each run is handed in and gets a host side of its own
// (hosts/web/web_host.cpp calls Module.meldorHost): the screen and listing
// it collects, its file read in slices, its serial port, its keys.
import createMeldor from '../meldor-core.js';
import { decodeCp437 } from './cp437.js';
import { openSerial } from './serial.js';
import { errorText } from './text.js';

// Files are read in slices of this size, whatever their length.
const sliceSize = 65536;
const utf8 = new TextDecoder();
let core = null;
let whenLoadFails = null;

// What the page says of a failure of its file or port, where the table of
// messages speaks of the system in general.
const notes = {
  file: {
    gloss: 'The browser could not read the file.',
    action: 'Choose it again: a file that was moved or changed after it was chosen can no longer be read.',
  },
  open: {
    gloss: 'The browser could not open the serial port.',
    action: 'Check that no other program or tab uses the port, then choose it again with Upload.',
  },
  port: {
    gloss: 'The serial port failed during the upload; the page has closed it.',
    action: 'Check the cable and the adapter, then choose the port again with Upload.',
  },
};

// Loads the program; `failed` is called with the error when it cannot be
// loaded, at the start or again after it stopped.
export async function loadCore(failed) {
  whenLoadFails = failed;
  core = await createMeldor({ meldorHost: null });
}

// The host side of `run`: what the program's host calls for that run alone.
function hostOf(run) {
  let slice = { offset: 0, bytes: new Uint8Array(0) };
  let serial = null;
  let failure = '';
  const failed = (text, note) => {
    failure = text;
    run.hostNote = note;
  };
  return {
    print(bytes, hostText) {
      const text = hostText ? utf8.decode(bytes) : decodeCp437(bytes);
      run.screen.push(text);
      if (run.onPrint) run.onPrint(text);
    },
    writeListing(bytes) {
      run.listing.push(bytes);
    },
    fileLength() {
      return run.file.size;
    },
    async readFile(offset, size) {
      try {
        const end = slice.offset + slice.bytes.length;
        if (offset < slice.offset || offset >= end) {
          const part = run.file.slice(offset, offset + Math.max(size, sliceSize));
          slice = { offset, bytes: new Uint8Array(await part.arrayBuffer()) };
        }
        const from = offset - slice.offset;
        return slice.bytes.subarray(from, Math.min(slice.bytes.length, from + size));
      } catch (error) {
        failed(errorText(error), notes.file);
        return null;
      }
    },
    async openPort() {
      try {
        serial = await openSerial(run.port);
        return true;
      } catch (error) {
        failed(errorText(error), notes.open);
        return false;
      }
    },
    writePort(bytes) {
      const taken = serial.write(bytes);
      if (taken < 0) failed(serial.failure(), notes.port);
      return taken;
    },
    portBytesWaiting() {
      const waiting = serial.waiting();
      if (waiting < 0) failed(serial.failure(), notes.port);
      return waiting;
    },
    readPort(size) {
      return serial.read(size);
    },
    async closePort() {
      if (serial === null) return;
      const closing = serial;
      serial = null;
      await closing.close();
    },
    keyWaiting() {
      return run.keys.length > 0;
    },
    readKey() {
      return run.keys.shift();
    },
    failureText() {
      return failure;
    },
  };
}

// The targets of the lines of the last run's listing, as the program has
// them (layout.js reads them).
function lineTargets() {
  const count = core._meldor_line_target_words();
  const at = core._meldor_line_targets() / 4;
  return core.HEAPU32.slice(at, at + count);
}

// Runs `entry` of the program for `run`. Gives the targets of its listing's
// lines; or, when the program stopped under the run (a trap, a rejection),
// the page's word on it, and a fresh program for the next run.
async function runCore(run, entry, types, args) {
  const host = hostOf(run);
  core.meldorHost = host;
  try {
    await core.ccall(entry, 'number', types, args, { async: true });
    return { targets: lineTargets() };
  } catch (error) {
    await host.closePort().catch(() => {});
    core = await createMeldor({ meldorHost: null }).catch(whenLoadFails);
    return {
      pageError: `The page's program stopped unexpectedly (${errorText(error)}). Try again; if it stays so, reload the page.`,
      targets: new Uint32Array(0),
    };
  }
}

// Lists the file of `run` (run.file, under run.name).
export function listFile(run) {
  return runCore(run, 'meldor_list_file', ['string'], [run.name]);
}

// Uploads the program from the controller on the port of `run` (run.port).
export function uploadProgram(run) {
  return runCore(run, 'meldor_upload', [], []);
}
