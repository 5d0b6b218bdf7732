// Joins the page's modules into the one module the site serves: each module
// once, after the modules it imports, with its imports of them and its
// `export` keywords taken out, so that all share one scope and the minifier
// can shorten every name. An import of a file that is not one of the modules
// (the program's meldor-core.js, the table of messages) stays an import, its
// path taken from the site's folder.
//
// What keeps the shared scope honest, each a failure of the build: a name
// declared at the top of two modules; a module that uses another's top-level
// name without importing it; an import of a name the module does not export;
// an import under another name; an import that is not used; a default
// export or an export list.
//
//   node bundle.cjs ENTRY.js OUT.js SITE_DIR
const fs = require('fs');
const path = require('path');
const acorn = require('acorn');
const walk = require('acorn-walk');

const [entry, output, siteDir] = process.argv.slice(2);
const modulesDir = path.dirname(path.resolve(entry));
const modules = new Map();
const order = [];
const externals = [];

function fail(file, node, text) {
  const { line } = acorn.getLineInfo(fs.readFileSync(file, 'utf-8'), node.start);
  throw new Error(`${file}:${line}: ${text}`);
}

// The names that a declaration at the top of a module declares.
function declaredNames(node) {
  if (node.type === 'FunctionDeclaration' || node.type === 'ClassDeclaration') return [node.id.name];
  if (node.type !== 'VariableDeclaration') return [];
  const names = [];
  for (const declarator of node.declarations) {
    walk.full(declarator.id, (found, state, type) => {
      if (type === 'VariablePattern') names.push(found.name);
    }, walk.base, null, 'Pattern');
  }
  return names;
}

function load(file) {
  if (modules.has(file)) return;
  const source = fs.readFileSync(file, 'utf-8');
  const tree = acorn.parse(source, { ecmaVersion: 2022, sourceType: 'module' });
  const module = {
    file, source, tree, imports: new Map(), importNodes: new Map(), exports: new Set(), top: new Map(), pieces: [],
  };
  modules.set(file, module);
  for (const node of tree.body) {
    if (node.type === 'ImportDeclaration') {
      const target = path.resolve(path.dirname(file), node.source.value);
      if (path.dirname(target) !== modulesDir) {
        const served = `./${path.relative(siteDir, target).split(path.sep).join('/')}`;
        externals.push(`${source.slice(node.start, node.source.start)}${JSON.stringify(served)};`);
        for (const specifier of node.specifiers) {
          module.top.set(specifier.local.name, specifier);
          module.importNodes.set(specifier.local.name, specifier);
        }
        continue;
      }
      for (const specifier of node.specifiers) {
        if (specifier.type !== 'ImportSpecifier' || specifier.imported.name !== specifier.local.name) {
          fail(file, specifier, 'a module imports the names of another module as they are');
        }
        module.imports.set(specifier.local.name, target);
        module.importNodes.set(specifier.local.name, specifier);
      }
      load(target);
      continue;
    }
    if (node.type === 'ExportDefaultDeclaration' || node.type === 'ExportAllDeclaration' ||
        (node.type === 'ExportNamedDeclaration' && !node.declaration)) {
      fail(file, node, 'a module exports its declarations one by one (export function, export const)');
    }
    const declaration = node.type === 'ExportNamedDeclaration' ? node.declaration : node;
    for (const name of declaredNames(declaration)) {
      module.top.set(name, declaration);
      if (declaration !== node) module.exports.add(name);
    }
    module.pieces.push(source.slice(declaration.start, declaration.end));
  }
  order.push(module);
}

load(path.resolve(entry));

const owner = new Map();
for (const module of order) {
  for (const [name, node] of module.top) {
    if (owner.has(name)) fail(module.file, node, `${name} is declared at the top of ${path.basename(owner.get(name).file)} too`);
    owner.set(name, module);
  }
}
for (const module of order) {
  for (const [name, target] of module.imports) {
    if (!modules.get(target).exports.has(name)) fail(module.file, module.tree, `${path.basename(target)} exports no ${name}`);
  }
  // Every name used and every name declared anywhere in the module.
  const used = [];
  const declared = new Set(module.top.keys());
  walk.full(module.tree, (node, state, type) => {
    if (type === 'VariablePattern') declared.add(node.name);
    else if (node.type === 'Identifier') used.push(node);
  });
  const usedNames = new Set(used.map((node) => node.name));
  for (const [name, node] of module.importNodes) {
    if (!usedNames.has(name)) fail(module.file, node, `${name} is imported and not used`);
  }
  for (const node of used) {
    const other = owner.get(node.name);
    if (other && other !== module && !module.imports.has(node.name) && !declared.has(node.name)) {
      fail(module.file, node, `${node.name} of ${path.basename(other.file)} is used without an import`);
    }
  }
}

const text = [...externals, ...order.map((module) => `// ${path.basename(module.file)}\n${module.pieces.join('\n')}`)];
fs.writeFileSync(output, `${text.join('\n')}\n`);
