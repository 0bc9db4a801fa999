// The page's finder places its seeds with the bulk engine's portable form,
// built for WebAssembly with its vector instructions. Here that build (the
// slice printer, made with the finder's own flags) runs in node, and every
// seed of a few slices, with and without more upgrades, must have the
// attempts and the placement that the native single-seed engine gives it;
// and the page's two workers, read with binaryen's wasm-dis, must be the one
// with vector instructions and the other without.
//
//   node finder_engine_test.mjs --wasm placement-slice.js --native placement_slice
//        --worker zidaza-finder.js --plain-worker zidaza-finder-plain.js --wasm-dis wasm-dis
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { check, expect, report } from '../support/checks.mjs';

const options = {};
for (let i = 2; i < process.argv.length; i += 2) {
  options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
}

const scratch = mkdtempSync(path.join(tmpdir(), 'zidaza-finder-engine-'));

function lines_of(command, args) {
  const result = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 1 << 28 });
  expect(result.status === 0,
    `${command} ${args.join(' ')}: ${result.status} ${result.stderr.slice(-2000)}`);
  return { lines: result.stdout.trimEnd().split('\n'), stderr: result.stderr };
}

// Slices where the words of the generator are kept apart differently: the
// first seeds, around 2^31, and the last seeds; seed 1 is where seed 0 is
// also placed from.
const slices = [[1, 40000], [2147463648, 2147503647], [4294927296, 4294967295]];

// The WebAssembly module that an em++ script of a single file holds, in
// binaryen's text form.
function module_text(script) {
  // The module's own data address begins with the module's magic number.
  const prefix = 'data:application/octet-stream;base64,AGFzbQ';
  const text = readFileSync(script, 'utf8');
  const at = text.indexOf(prefix);
  expect(at >= 0, `${script} holds no module`);
  const end = text.indexOf('"', at);
  const file = path.join(scratch, path.basename(script) + '.wasm');
  writeFileSync(file, Buffer.from(text.slice(at + prefix.length - 6, end), 'base64'));
  const result = spawnSync(options['wasm-dis'], [file], { encoding: 'utf8', maxBuffer: 1 << 28 });
  expect(result.status === 0, `wasm-dis ${file}: ${result.stderr}`);
  return result.stdout;
}
// Instructions on vectors of 128 bits, as binaryen writes them.
const vector_instructions = (text) => (text.match(/\b(v128|[if](8x16|16x8|32x4|64x2))\.\w+/g) || []).length;

await check('the page\'s worker uses WebAssembly\'s vector instructions, its fallback none', async () => {
  const simd = vector_instructions(module_text(options.worker));
  const plain = vector_instructions(module_text(options['plain-worker']));
  expect(simd > 100 && plain === 0, `${simd} vector instructions in the worker, ${plain} in its fallback`);
});

for (const upgrades of ['off', 'on']) {
  for (const [first, last] of slices) {
    await check(`seeds ${first} to ${last}, more upgrades ${upgrades}: the WebAssembly bulk engine places each as the native engine does`, async () => {
      const range = [upgrades, String(first), String(last)];
      const wasm = lines_of(process.execPath, [options.wasm, 'bulk', ...range]);
      const native = lines_of(options.native, ['engine', ...range]);
      expect(wasm.stderr.includes('placed by the portable form'), `wasm: ${wasm.stderr}`);
      expect(native.lines.length === last - first + 1, `native gave ${native.lines.length} lines`);
      expect(wasm.lines.length === native.lines.length,
        `wasm gave ${wasm.lines.length} lines, native ${native.lines.length}`);
      for (let i = 0; i < native.lines.length; ++i) {
        expect(wasm.lines[i] === native.lines[i],
          `seed ${first + i}: wasm "${wasm.lines[i]}", native "${native.lines[i]}"`);
      }
    });
  }
}

rmSync(scratch, { recursive: true, force: true });
process.exit(report() === 0 ? 0 : 1);
