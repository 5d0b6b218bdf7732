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

// Bytes of the program's memory: `pointer` and `size` as its entries give
// them, copied.
const bytesAt = (pointer, size) => core.HEAPU8.slice(pointer, pointer + size);

// What the analysis of the program analysed last found: the annotated
// listing (its bytes), the JSON document (parsed) and the kind of each place
// it named, by address (0 a label, 1 a subroutine, 2 an interrupt routine,
// 3 a table). Nothing when the run listed nothing.
function analysisOf() {
  const size = core._meldor_json_listing_size();
  if (size === 0) return null;
  const parsed = JSON.parse(utf8.decode(core.HEAPU8.subarray(core._meldor_json_listing(), core._meldor_json_listing() + size)));
  const at = core._meldor_names() / 4;
  const kinds = new Map();
  for (const word of core.HEAPU32.subarray(at, at + core._meldor_name_count())) kinds.set(word >> 2, word & 3);
  return {
    ...parsed,
    kinds,
    annotatedBytes: bytesAt(core._meldor_annotated_listing(), core._meldor_annotated_listing_size()),
  };
}

// Analyses the prefixed program `image` again with the info file `bytes`
// (UTF-8), which its problems call `name`. Gives the problems as text (one
// "meldor: NAME:LINE: ..." line each, as the command line writes them; the
// core hands them over in UTF-8) and, unless one of them was fatal, the new
// analysis.
export function annotate(image, name, bytes) {
  const memory = core._malloc(image.length + bytes.length + 1);
  core.HEAPU8.set(image, memory);
  core.HEAPU8.set(bytes, memory + image.length);
  const failed = core.ccall('meldor_annotate', 'number', ['number', 'number', 'string', 'number', 'number'],
    [memory, image.length, name, memory + image.length, bytes.length]);
  core._free(memory);
  return {
    problems: utf8.decode(bytesAt(core._meldor_info_problems(), core._meldor_info_problems_size())),
    analysis: failed ? null : analysisOf(),
  };
}

// Assembles the listing `bytes` (UTF-8) as meldor-as does. Gives its
// errors ({line, message}, in line order); or, when there are none, the
// program as the file `name` holds it (the format by the name, as meldor-as
// writes it), its prefixed image, and the address that each line of the
// listing that holds bytes went to (by the line's number, from 1).
export function assemble(bytes, name) {
  const memory = core._malloc(bytes.length + 1);
  core.HEAPU8.set(bytes, memory);
  core._meldor_assemble(memory, bytes.length);
  core._free(memory);
  const errors = utf8.decode(bytesAt(core._meldor_assembly_errors(), core._meldor_assembly_errors_size()))
    .split('\n').filter((line) => line !== '').map((line) => {
      const colon = line.indexOf(': ');
      return { line: Number(line.slice(0, colon)), message: line.slice(colon + 2) };
    });
  if (errors.length > 0) return { errors };
  const fileAs = (fileName) => bytesAt(core.ccall('meldor_assembled_file', 'number', ['string'], [fileName]),
    core._meldor_assembled_file_size());
  const at = core._meldor_assembled_lines() / 4;
  const words = core.HEAPU32.subarray(at, at + 3 * core._meldor_assembled_line_count());
  const lines = new Map();
  for (let i = 0; i < words.length; i += 3) lines.set(words[i], words[i + 1]);
  return {
    errors, file: fileAs(name), image: fileAs('P.BIN'), lines,
  };
}

// Runs `entry` of the program for `run`. Gives the analysis of what it
// listed; or, when the program stopped under the run (a trap, a rejection),
// the page's word on it, and a fresh program for the next run.
async function runCore(run, entry, types, args) {
  const host = hostOf(run);
  core.meldorHost = host;
  try {
    await core.ccall(entry, 'number', types, args, { async: true });
    return { analysis: analysisOf() };
  } catch (error) {
    await host.closePort().catch(() => {});
    core = await createMeldor({ meldorHost: null }).catch(whenLoadFails);
    return {
      pageError: `The page's program stopped unexpectedly (${errorText(error)}). Try again; if it stays so, reload the page.`,
      analysis: null,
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
