// The page: files picked or dropped, and uploads over Web Serial, each run
// through the program (meldor-core.js and its wasm), one run at a time. The
// page keeps the screen messages and the listing bytes of every run.
import createMeldor from './meldor-core.js';

// Code page 437, bytes 128 to 255, as the characters they mean.
const upperHalf =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
const codes = new Uint16Array(256);
for (let byte = 0; byte < 256; ++byte) {
  codes[byte] = byte < 128 ? byte : upperHalf.charCodeAt(byte - 128);
}
const utf16 = new TextDecoder('utf-16le');
// The text of `bytes`; with `lineEnds`, CR LF becomes a line feed alone.
function decodeCp437(bytes, lineEnds = false) {
  const text = new Uint16Array(bytes.length);
  let length = 0;
  for (let i = 0; i < bytes.length; ++i) {
    if (lineEnds && bytes[i] === 13 && bytes[i + 1] === 10) continue;
    text[length++] = codes[bytes[i]];
  }
  return utf16.decode(text.subarray(0, length));
}
const utf8 = new TextDecoder();

const $ = (id) => document.getElementById(id);
const fileInput = $('file');
const uploadButton = $('upload');
const stopButton = $('stop');
const results = [];
let shown = null;

// What one run collects.
function newRun(name, listingName) {
  return { name, listingName, screen: [], listing: [], file: null, port: null };
}

// The slice of the picked file that was read last: files are read in slices
// of this size, whatever their length.
const sliceSize = 65536;
let run = null;
let slice = { offset: 0, bytes: new Uint8Array(0) };
let serial = null;
let failure = '';
const keys = [];

// The page's side of the program's host (hosts/web/web_host.cpp).
const meldorHost = {
  print(bytes, hostText) {
    run.screen.push(hostText ? utf8.decode(bytes) : decodeCp437(bytes));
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
      failure = error.message || String(error);
      return null;
    }
  },
  async openPort() {
    const port = run.port;
    try {
      await port.open({ baudRate: 9600, dataBits: 8, parity: 'none', stopBits: 1, flowControl: 'none' });
    } catch (error) {
      failure = error.message || String(error);
      return false;
    }
    try {
      await port.setSignals({ dataTerminalReady: true, requestToSend: true });
    } catch {
      // An adapter without modem lines: the upload does not need them.
    }
    serial = {
      port, chunks: [], waiting: 0, error: null, closing: false, requested: false,
      writer: port.writable.getWriter(),
    };
    serial.reading = readPort(serial);
    return true;
  },
  async writePort(bytes) {
    if (!serial.requested) {
      // What the port held from before (an adapter just plugged in, an
      // earlier page) belongs to no reply.
      serial.chunks = [];
      serial.waiting = 0;
      serial.requested = true;
    }
    try {
      await serial.writer.write(bytes);
      return true;
    } catch (error) {
      failure = error.message || String(error);
      return false;
    }
  },
  portBytesWaiting() {
    if (serial.error !== null) {
      failure = serial.error;
      return -1;
    }
    return serial.waiting;
  },
  readPort(size) {
    const bytes = new Uint8Array(size);
    let filled = 0;
    while (filled < size) {
      const chunk = serial.chunks[0];
      const take = Math.min(chunk.length, size - filled);
      bytes.set(chunk.subarray(0, take), filled);
      filled += take;
      if (take === chunk.length) serial.chunks.shift();
      else serial.chunks[0] = chunk.subarray(take);
    }
    serial.waiting -= size;
    return bytes;
  },
  async closePort() {
    if (serial === null) return;
    const { port, writer } = serial;
    serial.closing = true;
    if (serial.reader) await serial.reader.cancel().catch(() => {});
    await serial.reading;
    await writer.close().catch(() => {});
    writer.releaseLock();
    await port.close().catch(() => {});
    serial = null;
  },
  keyWaiting() {
    return keys.length > 0;
  },
  readKey() {
    return keys.shift();
  },
  failureText() {
    return failure;
  },
};

// Keeps what arrives until the program polls. An error of the line (a
// framing or parity error) gives a fresh stream to read on; a port that is
// gone fails the upload at the next poll.
async function readPort(state) {
  while (!state.closing && state.port.readable) {
    state.reader = state.port.readable.getReader();
    try {
      for (;;) {
        const { value, done } = await state.reader.read();
        if (done) break;
        if (value.length > 0) {
          state.chunks.push(value);
          state.waiting += value.length;
        }
      }
    } catch (error) {
      if (!state.closing && !state.port.readable) state.error = error.message || String(error);
    } finally {
      state.reader.releaseLock();
      state.reader = null;
    }
    if (state.closing) break;
  }
}

function joinBytes(chunks) {
  const total = chunks.reduce((sum, chunk) => sum + chunk.length, 0);
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

// The listing in blocks of lines that the browser lays out only when they
// come into view, so that a long listing shows at once.
const linesPerBlock = 200;
function showListing(text) {
  const blocks = [];
  let start = 0;
  while (start < text.length) {
    let end = start;
    for (let line = 0; line < linesPerBlock && end < text.length; ++line) {
      const next = text.indexOf('\n', end);
      end = next < 0 ? text.length : next + 1;
    }
    const block = document.createElement('span');
    block.className = 'lines';
    block.textContent = text.slice(start, end);
    blocks.push(block);
    start = end;
  }
  $('listing').replaceChildren(...blocks);
}

// Shows a finished run in the panels.
function show(result) {
  shown = result;
  $('output').hidden = false;
  $('shown-name').textContent = result.name;
  $('screen').textContent = result.screenText;
  showListing(result.listingText);
  const download = $('download');
  if (download.href.startsWith('blob:')) URL.revokeObjectURL(download.href);
  download.href = URL.createObjectURL(new Blob([result.listingBytes], { type: 'application/octet-stream' }));
  download.download = result.listingName;
  download.textContent = `Download ${result.listingName}`;
  $('copy-note').textContent = '';
  for (const button of $('results').children) {
    button.setAttribute('aria-current', String(button.result === result));
  }
}

function finish(finished) {
  const listingBytes = joinBytes(finished.listing);
  const result = {
    name: finished.name,
    listingName: finished.listingName,
    screenText: finished.screen.join(''),
    listingBytes,
    listingText: decodeCp437(listingBytes, true),
    copyText: decodeCp437(listingBytes),
  };
  results.push(result);
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = result.name;
  button.result = result;
  button.addEventListener('click', () => show(result));
  $('results').append(button);
  show(result);
}

// Runs go one after the other; the page is done when the last has ended.
let meldor = null;
let queue = Promise.resolve();
let pending = 0;
function enqueue(job) {
  ++pending;
  document.body.dataset.state = 'busy';
  queue = queue
    .then(job)
    .catch((error) => console.error(error))
    .finally(() => {
      if (--pending === 0) document.body.dataset.state = 'done';
    });
}

// The name of the listing of `name`: what `meldor NAME >NAME.LST` writes.
function listingNameOf(name) {
  return `${name}.LST`;
}

function listFiles(files) {
  for (const file of files) {
    enqueue(async () => {
      run = newRun(file.name, listingNameOf(file.name));
      run.file = file;
      slice = { offset: 0, bytes: new Uint8Array(0) };
      await meldor.ccall('meldor_list_file', 'number', ['string'], [file.name], { async: true });
      slice = { offset: 0, bytes: new Uint8Array(0) };
      finish(run);
    });
  }
}

function upload(port) {
  enqueue(async () => {
    run = newRun('Upload from COM1', 'COM1.LST');
    run.port = port;
    keys.length = 0;
    stopButton.disabled = false;
    try {
      await meldor.ccall('meldor_upload', 'number', [], [], { async: true });
    } finally {
      stopButton.disabled = true;
      keys.length = 0;
    }
    finish(run);
  });
}

function pressEsc() {
  if (!stopButton.disabled) keys.push(27);
}

function setUp() {
  fileInput.addEventListener('change', () => {
    listFiles([...fileInput.files]);
    fileInput.value = '';
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    listFiles([...event.dataTransfer.files]);
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') pressEsc();
  });
  stopButton.addEventListener('click', pressEsc);
  $('copy').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(shown.copyText);
      $('copy-note').textContent = 'Copied.';
    } catch (error) {
      $('copy-note').textContent = `Not copied: ${error.message}`;
    }
  });
  if ('serial' in navigator) {
    uploadButton.disabled = false;
    uploadButton.addEventListener('click', async () => {
      let port;
      try {
        port = await navigator.serial.requestPort();
      } catch {
        return;  // no port chosen
      }
      upload(port);
    });
  } else {
    uploadButton.textContent = 'Upload from a C-Control: this browser has no Web Serial';
    const note = $('serial-note');
    note.hidden = false;
    note.textContent =
      'Uploading needs Web Serial, which Chrome, Edge and Opera offer on desktop systems.';
  }
  fileInput.disabled = false;
  document.body.dataset.state = 'ready';
}

createMeldor({ meldorHost }).then((module) => {
  meldor = module;
  setUp();
});
