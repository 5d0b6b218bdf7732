// Makes the page's scripts small: blanks and comments out and the names of
// local bindings shortened (in a module, its top-level names too), with the
// parser and the printer that come with emscripten. That printer does not
// know import.meta (the program's module finds its wasm by it): it stands in
// as a global name while the names are shortened.
//
//   node minify.cjs IN.js OUT.js module|script EMSCRIPTEN_ROOT
const fs = require('fs');
const path = require('path');
const acorn = require('acorn');

const [input, output, kind, emscriptenRoot] = process.argv.slice(2);
const terser = require(path.join(emscriptenRoot, 'third_party', 'terser', 'terser.js'));
const isModule = kind === 'module';
const meta = '__meldor_import_meta__';
const source = fs.readFileSync(input, 'utf-8');
if (source.includes(meta)) throw new Error(`${input}: holds ${meta}`);
const tree = acorn.parse(source.replace(/\bimport\.meta\b/g, meta), { ecmaVersion: 2022, sourceType: kind });
const top = terser.AST_Node.from_mozilla_ast(tree);
top.figure_out_scope({ module: isModule });
top.compute_char_frequency({});
top.mangle_names({ toplevel: isModule, module: isModule });
fs.writeFileSync(output, `${top.print_to_string({ beautify: false }).replaceAll(meta, 'import.meta')}\n`);
