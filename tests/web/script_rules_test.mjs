// The page's script holds no rule's text: the engine writes and reads every
// link fragment, stored text and filter, and hands requirements as codes, so
// the script needs no piece of the link format or the filter grammar and
// takes no text apart. Parsed with acorn, every string, template part and
// regular expression of the script as it is put into the page (the joined
// modules of src/web/page), of the finder's worker and of the inline scripts
// of the page's HTML sources is held against these rules. The rules are
// first shown to catch each kind of fault in a table of small scripts.
//
//   node script_rules_test.mjs --script page-script.js --page zidaza.html
//        --worker finder_worker.js --html shell.html --html seed_finder.html
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

import { check, expect, report } from '../support/checks.mjs';

// A CommonJS require, so that NODE_PATH is searched as well as node_modules.
const require = createRequire(import.meta.url);
const acorn = require('acorn');

const options = { script: null, page: null, worker: null, html: [] };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  if (name === 'html') {
    options.html.push(process.argv[i + 1]);
  } else {
    options[name] = process.argv[i + 1];
  }
}

// Texts that belong to the link format (a share link, the board, the kept
// options, the hint ids) or to the filter grammar, each with its reason.
const text_rules = [
  [/seed=/, 'the share link\'s seed part'],
  [/held=|checked=|hints=/, 'a board part'],
  [/&/, 'the link\'s separator of parts'],
  [/^#/, 'a fragment written by hand'],
  [/more_upgrades|save_seed/, 'an option\'s long name'],
  [/^[usn]$/, 'an option or hint id of the link'],
  [/^k\d*$/, 'a hint id of the link'],
  [/^(spheres|attempts)/, 'a condition of the filter grammar'],
  [/^(=|>=|<=|!)$/, 'a comparison or negation of the filter grammar'],
  [/@/, 'an item condition of the filter grammar'],
  [/:s(\d|$)/, 'a key item condition of the filter grammar'],
  [/code=/, 'a check code condition of the filter grammar'],
];

// What takes text apart, or writes a link's escapes.
const banned_methods = new Set(['split', 'match', 'matchAll', 'replace', 'replaceAll', 'search', 'exec', 'test']);
const banned_names = new Set(['RegExp', 'encodeURIComponent', 'decodeURIComponent', 'encodeURI', 'decodeURI',
  'escape', 'unescape', 'URLSearchParams']);

// Every node of an acorn tree.
function* nodes(node) {
  if (node === null || typeof node !== 'object') {
    return;
  }
  if (Array.isArray(node)) {
    for (const item of node) {
      yield* nodes(item);
    }
    return;
  }
  if (typeof node.type === 'string') {
    yield node;
  }
  for (const [key, value] of Object.entries(node)) {
    if (key !== 'loc' && value !== null && typeof value === 'object') {
      yield* nodes(value);
    }
  }
}

// What of `source` breaks the rules, each as "line: why (what)".
function faults(source) {
  const tree = acorn.parse(source, { ecmaVersion: 'latest', sourceType: 'script', locations: true });
  const found = [];
  const say = (node, why, what) => found.push(`line ${node.loc.start.line}: ${why} (${JSON.stringify(what)})`);
  for (const node of nodes(tree)) {
    if (node.type === 'Literal' && node.regex) {
      say(node, 'a regular expression', node.raw);
    }
    const text = node.type === 'Literal' && typeof node.value === 'string' ? node.value
      : node.type === 'TemplateElement' ? node.value.cooked : null;
    if (text !== null) {
      for (const [pattern, why] of text_rules) {
        if (pattern.test(text)) {
          say(node, why, text);
        }
      }
    }
    if (node.type === 'MemberExpression' && !node.computed && banned_methods.has(node.property.name)) {
      say(node, 'a method that takes text apart', node.property.name);
    }
    if (node.type === 'Identifier' && banned_names.has(node.name)) {
      say(node, 'a reader or writer of link text', node.name);
    }
  }
  return found;
}

// The inline scripts of an HTML source, without those of another type (the
// finder's engine, which is text).
function inline_scripts(html) {
  const scripts = [];
  const element = /<script(\s[^>]*)?>([\s\S]*?)<\/script>/g;
  for (let match = element.exec(html); match; match = element.exec(html)) {
    if (!/\btype=/.test(match[1] || '')) {
      scripts.push(match[2]);
    }
  }
  return scripts;
}

await check('the rules catch each way a script could write or read a rule\'s text', async () => {
  const faulty = [
    ["const base = location.href.replace(/#.*$/, '');", 'a regular expression'],
    ["const link = base + '#seed=' + seed;", 'the share link\'s seed part'],
    ["const link = seed + (upgrades ? '&u' : '');", 'the link\'s separator of parts'],
    ["parts.push('held=' + held.join('.'));", 'a board part'],
    ["const key = String(seed) + 'u';", 'an option or hint id of the link'],
    ["if (id === 'n') { take(); }", 'an option or hint id of the link'],
    ["takeHint('k' + code);", 'a hint id of the link'],
    ["const text = 'spheres' + (op || '=') + count;", 'a condition of the filter grammar'],
    ['const text = `spheres${op}${count}`;', 'a condition of the filter grammar'],
    ["const text = item + '@' + where;", 'an item condition of the filter grammar'],
    ["const text = key + ':s' + sphere;", 'a key item condition of the filter grammar'],
    ["const text = 'code=' + code;", 'a check code condition of the filter grammar'],
    ["const negated = not ? '!' : '';", 'a comparison or negation of the filter grammar'],
    ["requires.split(' ').forEach(mark);", 'a method that takes text apart'],
    ["const match = pattern.exec(status.textContent);", 'a method that takes text apart'],
    ["const pattern = new RegExp('seeds looked at');", 'a reader or writer of link text'],
    ["const value = encodeURIComponent(String(seed));", 'a reader or writer of link text'],
    ["const seed = new URLSearchParams(location.hash).get('x');", 'a reader or writer of link text'],
  ];
  for (const [source, why] of faulty) {
    const shown = faults(source);
    expect(shown.some((fault) => fault.includes(why)), `not caught as ${why}: ${source} (${shown.join('; ')})`);
  }
  const plain = "status.textContent = 'Searching for ' + filter + ': ' + count(scanned) + ' seeds looked at' +" +
    " ' spheres, after ' + (n === 1 ? ' seed' : ' seeds'); td.append(codes.join(' '), ' or ');" +
    " link.href = pageLink(report.shareFragment);";
  expect(faults(plain).length === 0, `a plain script was faulted: ${faults(plain).join('; ')}`);
});

await check('the page\'s script is the one put into the page', async () => {
  const script = readFileSync(options.script, 'utf8');
  const page = readFileSync(options.page, 'utf8');
  expect(script.length > 1000, `the script is only ${script.length} characters`);
  expect(page.includes(`<script>\n${script}</script>`), 'the page does not hold the joined script');
});

const sources = [
  [options.script, readFileSync(options.script, 'utf8')],
  [options.worker, readFileSync(options.worker, 'utf8')],
  ...options.html.flatMap((file) => inline_scripts(readFileSync(file, 'utf8')).map((source, i) => [`${file} script ${i + 1}`, source])),
];
for (const [name, source] of sources) {
  await check(`${name} holds no text of the link format or the filter grammar, and takes no text apart`, async () => {
    const found = faults(source);
    expect(found.length === 0, found.join('\n  '));
  });
}

process.exit(report() === 0 ? 0 : 1);
