// The page's program assembles as meldor-as does: its entries for the
// page's Build, called in the browser, against the files of the command
// line.
//
//   node assembler_test.mjs SITE EXAMPLES_DIR AS_CASES_DIR
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { Check, cp437, launchBrowser, openPage, runChecks, serveSite } from './harness.mjs';

const [siteArg, examplesDir, casesDir] = process.argv.slice(2);
const site = await serveSite(resolve(siteArg));
const browser = await launchBrowser();
const check = new Check('browser assembler');

const demoListing = readFileSync(join(casesDir, 'assembles-the-annotated-listing-into-a-dat-file',
  'files', 'DEMO.ANN'));
const edited = join(casesDir, 'edited-listing-moves-every-line-after-the-edit');

// Assembles `text` in the page's program; its errors, the files it writes
// for `names` and the new program's annotated listing.
async function assembleInPage(page, text, names) {
  return page.evaluate(async (listing, fileNames) => {
    const core = await (await import('./meldor-core.js')).default({ meldorHost: {} });
    const utf8 = new TextEncoder().encode(listing);
    const at = core._malloc(utf8.length + 1);
    core.HEAPU8.set(utf8, at);
    const errorCount = core._meldor_assemble(at, utf8.length);
    core._free(at);
    const bytes = (at, size) => Array.from(core.HEAPU8.slice(at, at + size));
    const text = (at, size) => new TextDecoder().decode(core.HEAPU8.slice(at, at + size));
    const files = {};
    for (const name of fileNames) {
      const at = core.ccall('meldor_assembled_file', 'number', ['string'], [name]);
      files[name] = bytes(at, core._meldor_assembled_file_size());
    }
    return {
      errorCount,
      errors: text(core._meldor_assembly_errors(), core._meldor_assembly_errors_size()),
      files,
      listing: bytes(core._meldor_assembled_listing(), core._meldor_assembled_listing_size()),
    };
  }, text, names);
}

await runChecks(check, browser, site, async () => {
  const page = await openPage(browser, site.url);
  const demo = await assembleInPage(page, cp437(demoListing), ['DEMO.DAT', 'DEMO.BIN', 'CODE.TXT']);
  check.equal('the demo: no errors', demo.errors, '');
  check.bytes('the demo: the DAT file', demo.files['DEMO.DAT'],
    readFileSync(join(examplesDir, 'DEMO.DAT')));
  check.bytes('the demo: the binary file', demo.files['DEMO.BIN'],
    readFileSync(join(examplesDir, 'DEMO.BIN')));
  check.equal('the demo: CODE.TXT', Buffer.from(demo.files['CODE.TXT']).toString('latin1'),
    `${Array.from(readFileSync(join(examplesDir, 'DEMO.BIN')).subarray(4)).map((b) => `${b} `).join('')}\r\n`);
  check.bytes('the demo: the new program\'s listing is the old one', demo.listing, demoListing);

  const changed = await assembleInPage(page, cp437(readFileSync(join(edited, 'files', 'DEMO.ANN'))),
    ['DEMO.DAT']);
  check.bytes('an edited listing: the DAT file', changed.files['DEMO.DAT'],
    readFileSync(join(edited, 'expected.files', 'DEMO.DAT')));

  const faulty = await assembleInPage(page, 'END\nFOO 1\nPUSH 40000\nGOTO Z\u00e4hler\n', ['PROG.DAT']);
  check.equal('errors: their count', faulty.errorCount, 3);
  check.equal('errors: a line each', faulty.errors,
    '2: unbekannter Befehl FOO\n3: 40000 liegt nicht zwischen -32768 und 32767\n' +
    '4: unbekannter Name Z\u00e4hler\n');
  check.equal('errors: no file', faulty.files['PROG.DAT'].length, 0);
  check.equal('errors: no listing', faulty.listing.length, 0);
  check.equal('no console errors', page.errors.join('\n'), '');
});
