// Makes the page's scripts small: blanks and comments out and the names of
// local bindings shortened (in a module, its top-level names too), with the
// parser and the printer that come with emscripten.
//
//   node minify.cjs IN.js OUT.js module|script EMSCRIPTEN_ROOT
const fs = require('fs');
const path = require('path');
const acorn = require('acorn');

const [input, output, kind, emscriptenRoot] = process.argv.slice(2);
const terser = require(path.join(emscriptenRoot, 'third_party', 'terser', 'terser.js'));
const isModule = kind === 'module';
const tree = acorn.parse(fs.readFileSync(input, 'utf-8'), { ecmaVersion: 2022, sourceType: kind });
const top = terser.AST_Node.from_mozilla_ast(tree);
top.figure_out_scope({ module: isModule });
top.compute_char_frequency({});
top.mangle_names({ toplevel: isModule, module: isModule });
fs.writeFileSync(output, `${top.print_to_string({ beautify: false })}\n`);
