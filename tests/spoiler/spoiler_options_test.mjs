// zidaza-spoiler's words for racers and organisers, end to end, against the
// images that zidaza writes: zidaza's own argument list, --check-code,
// --image, --ips (applied by tests/support/ips_apply.mjs, not the program's
// code), --help, their errors, and the faults a patch write must survive.
//
// node spoiler_options_test.mjs --zidaza build/zidaza --spoiler build/zidaza-spoiler
//
// Each case runs in a fresh directory under the system's temporary one,
// removed when every case passed and kept, with its path printed, otherwise.
import { spawn, spawnSync } from 'node:child_process';
import {
  existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync,
  symlinkSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { apply_ips } from '../support/ips_apply.mjs';
import { check, expect, report } from '../support/checks.mjs';

function read_options(argv) {
  const options = {};
  for (let i = 0; i < argv.length; i += 2) {
    options[argv[i].replace(/^--/, '')] = argv[i + 1];
  }
  for (const name of ['zidaza', 'spoiler']) {
    if (!options[name]) {
      console.error(`usage: node spoiler_options_test.mjs --zidaza EXE --spoiler EXE (missing --${name})`);
      process.exit(2);
    }
    options[name] = path.resolve(options[name]);
  }
  return options;
}

const options = read_options(process.argv.slice(2));
const scratch = mkdtempSync(path.join(tmpdir(), 'zidaza-spoiler-'));
const EXPECTED_SIZE = 131088;
const LARGEST_ROM_OFFSET = 90700;

// The codes that the original image holds at the 37 locations, in location
// order, so that the fixture is like the real zq.nes: a patch must leave out
// the locations whose code a layout keeps.
const STARTING_ITEMS = [
  8, 9, 8, 0, 7, 5, 9, 8, 2, 9, 9, 9, 9, 7, 9, 9, 9, 9, 9,
  1, 3, 8, 6, 9, 9, 9, 9, 8, 9, 8, 9, 9, 9, 9, 8, 9, 8,
];
const ROM_OFFSETS = [
  0x6446, 0x6432, 0x641c, 0x640f, 0x6425, 0x63f1, 0x63fa, 0x6400, 0x6409, 0xa329,
  0xa332, 0xa33f, 0xa339, 0xa318, 0xa30f, 0xa309, 0xa303, 0xa2f5, 0xa2ef, 0xa370,
  0xa351, 0xa383, 0xa39f, 0xa396, 0xa3ad, 0xa3b3, 0x16223, 0x16231, 0x1623a, 0x16243,
  0x1624c, 0x12293, 0x122b4, 0x12299, 0x122a2, 0x122ab, 0x122c4,
];

// A generated image in which no byte repeats its neighbours' pattern, with
// the original codes at the locations.
function make_zq(size = EXPECTED_SIZE) {
  const image = Buffer.alloc(size);
  for (let i = 0; i < size; ++i) {
    image[i] = (i * 131 + (i >> 9) * 7 + 3) & 0xff;
  }
  ROM_OFFSETS.forEach((offset, i) => {
    if (offset < size) {
      image[offset] = STARTING_ITEMS[i];
    }
  });
  return image;
}

let dir_count = 0;
function fresh_dir(zq = make_zq()) {
  const dir = path.join(scratch, `case-${++dir_count}`);
  mkdirSync(dir);
  if (zq) {
    writeFileSync(path.join(dir, 'zq.nes'), zq);
  }
  return dir;
}

function run(program, args, cwd, shell_prefix) {
  const result = shell_prefix
    ? spawnSync('sh', ['-c', `${shell_prefix}; exec "$0" "$@"`, program, ...args], { cwd, encoding: 'latin1' })
    : spawnSync(program, args, { cwd, encoding: 'latin1' });
  return { status: result.status, signal: result.signal, out: result.stdout, err: result.stderr };
}

const spoiler = (args, cwd = scratch, shell_prefix = undefined) => run(options.spoiler, args, cwd, shell_prefix);

// Runs zidaza in `dir` and returns the image it wrote.
function zidaza_image(dir, args) {
  const result = run(options.zidaza, args, dir);
  const written = /^(\S+) written\.$/m.exec(result.out);
  expect(result.status === 0 && written, `zidaza ${args.join(' ')} failed: ${result.out}${result.err}`);
  return readFileSync(path.join(dir, written[1]));
}

const seed_line = (text) => (/^Your seed number is: -?\d+$/m.exec(text) || [null])[0];
const check_code = (text) => (/^Check code: ([0-9A-F]{8})$/m.exec(text) || [null, null])[1];

// zidaza's argument lists, each shown by the spoiler as the layout zidaza
// writes: the CSV's items are the image's bytes, and the seed line is the
// same.
const argument_lists = [
  ['42', 's', 'u'],
  ['u', 'save_seed', '42', 'pretend'],
  ['p', '-1'],
  ['more_upgrades', '4294967295', 's'],
  ['7', 'x', '9'],
  ['+123abc', 'u'],
];

await check("zidaza's own argument lists give zidaza's layouts", () => {
  for (const args of argument_lists) {
    const dir = fresh_dir();
    // zidaza with pretend writes nothing, so the image comes from the list
    // without it; the layout must not depend on it.
    const console_args = args.filter((word) => word !== 'p' && word !== 'pretend');
    const image = zidaza_image(dir, console_args);
    const console_run = run(options.zidaza, [...console_args, 'p'], dir);
    const shown = spoiler([...args, '--csv'], dir);
    expect(shown.status === 0, `zidaza-spoiler ${args.join(' ')}: ${shown.err}`);
    expect(seed_line(shown.err) === seed_line(console_run.out),
      `${args.join(' ')}: seed line ${seed_line(shown.err)}, zidaza ${seed_line(console_run.out)}`);
    const rows = shown.out.trimEnd().split('\n').slice(1).map((line) => line.split(','));
    expect(rows.length === 37, `${rows.length} rows`);
    rows.forEach((cells, i) => {
      expect(Number(cells[1]) === ROM_OFFSETS[i], `row ${i} offset ${cells[1]}`);
      expect(Number(cells[3]) === image[ROM_OFFSETS[i]],
        `${args.join(' ')}: location ${i} holds ${image[ROM_OFFSETS[i]]}, the spoiler says ${cells[3]}`);
      // Every seed's layout can be completed, so every location has a sphere.
      expect(/^[0-4]$/.test(cells[6]), `${args.join(' ')}: location ${i} in sphere "${cells[6]}"`);
    });
    // s, save_seed, p and pretend change nothing: the same CSV without them.
    const bare = args.filter((word) => !['s', 'save_seed', 'p', 'pretend'].includes(word));
    expect(spoiler([...bare, '--csv'], dir).out === shown.out, `${args.join(' ')}: the option words changed the layout`);
  }
});

await check('--check-code prints the check code alone, the notes on standard error', () => {
  const cases = [
    { args: ['42', 'u'], code: '17A4A444' },
    { args: ['42'], code: null },
    { args: ['s', '-1', 'p'], code: null },
  ];
  for (const c of cases) {
    const only = spoiler([...c.args, '--check-code']);
    const table = spoiler(c.args);
    expect(only.status === 0, `${c.args}: status ${only.status}`);
    expect(/^[0-9A-F]{8}\n$/.test(only.out), `${c.args}: standard output ${JSON.stringify(only.out)}`);
    expect(only.out === `${check_code(table.out)}\n`, `${c.args}: ${only.out} but the table says ${check_code(table.out)}`);
    expect(c.code === null || only.out === `${c.code}\n`, `${c.args}: ${only.out}, expected ${c.code}`);
    expect(seed_line(only.err) === seed_line(table.out), `${c.args}: notes ${JSON.stringify(only.err)}`);
  }
});

await check('--image shows the layout and check code of any image', () => {
  const dir = fresh_dir();
  for (const args of [['7'], ['7', 'u'], ['2147483648', 's']]) {
    const image = zidaza_image(dir, args);
    writeFileSync(path.join(dir, 'sent.nes'), image);
    const from_image = spoiler(['--image', 'sent.nes', '--csv'], dir);
    const from_seed = spoiler([...args, '--csv'], dir);
    expect(from_image.status === 0, `--image: ${from_image.err}`);
    expect(from_image.out === from_seed.out, `${args}: the image's layout differs from the seed's`);
    expect(check_code(from_image.err) === check_code(from_seed.err), `${args}: check codes differ`);
    expect(/^Layout stored in sent\.nes$/m.test(from_image.err) && !seed_line(from_image.err),
      `notes ${JSON.stringify(from_image.err)}`);
    const code = spoiler(['--check-code', '--image', 'sent.nes'], dir);
    expect(code.out === `${check_code(from_seed.err)}\n`, `--check-code --image: ${code.out}`);
  }
  // Another size is read all the same, with a note; the smallest that holds
  // every location is accepted.
  for (const size of [EXPECTED_SIZE + 1, LARGEST_ROM_OFFSET + 1]) {
    writeFileSync(path.join(dir, 'odd.nes'), make_zq(size));
    const shown = spoiler(['--image', 'odd.nes'], dir);
    expect(shown.status === 0 && shown.out.includes(`odd.nes has ${size} bytes, not the 131088`),
      `size ${size}: ${shown.status} ${shown.out}${shown.err}`);
    // The original layout: the table's own order, whose playthrough is known.
    expect(shown.out.includes('Sphere 1 (2 locations): 0 at 3\n'), `size ${size}: ${shown.out}`);
  }
  // An image without the key items is shown, spheres and all, and says what
  // cannot be reached.
  writeFileSync(path.join(dir, 'blank.nes'), Buffer.alloc(EXPECTED_SIZE, 0x41));
  const blank = spoiler(['--image', 'blank.nes'], dir);
  expect(blank.status === 0 && /^ {4}0 {2}0x6446 .* -$/m.test(blank.out)
    && blank.out.includes('Never reached (34 locations): key items 0, 1, 7, 9 cannot be collected'),
    `blank image: ${blank.out}`);
});

await check('--ips writes a patch that turns zq.nes into zidaza\'s image', () => {
  for (const args of [['42'], ['42', 'u'], ['-1'], ['1', 'u', 's'], ['2024', 'save_seed']]) {
    const dir = fresh_dir();
    const zq = readFileSync(path.join(dir, 'zq.nes'));
    const image = zidaza_image(dir, args);
    const shown = spoiler([...args, '--ips', 'race.ips'], dir);
    expect(shown.status === 0 && /^race\.ips written\.$/m.test(shown.out), `${args}: ${shown.out}${shown.err}`);
    const patch = readFileSync(path.join(dir, 'race.ips'));
    const { bytes, records } = apply_ips(zq, patch);
    expect(Buffer.compare(Buffer.from(bytes), image) === 0, `${args}: the patched zq.nes differs from zidaza's image`);
    // One one-byte record for each location whose code changes, in location
    // order.
    const changed = ROM_OFFSETS.filter((offset) => zq[offset] !== image[offset]);
    expect(JSON.stringify(records.map((r) => [r.offset, r.size, r.rle])) ===
      JSON.stringify(changed.map((offset) => [offset, 1, false])),
      `${args}: records ${JSON.stringify(records)}`);
    expect(changed.length < 37, `${args}: the fixture keeps no location's code`);
    expect(Buffer.compare(readFileSync(path.join(dir, 'zq.nes')), zq) === 0, 'zq.nes changed');
    // With --check-code only the code is printed; the patch is the same.
    const quiet = spoiler([...args, '--check-code', '--ips', 'quiet.ips'], dir);
    expect(quiet.out === `${check_code(shown.out)}\n` && /^quiet\.ips written\.$/m.test(quiet.err),
      `${args}: --check-code --ips: ${JSON.stringify(quiet)}`);
    expect(Buffer.compare(readFileSync(path.join(dir, 'quiet.ips')), patch) === 0, `${args}: patches differ`);
  }
});

// Refusals: status 1, a message on standard error, nothing on standard
// output, and no file left or changed.
await check('errors of the new words', () => {
  const cases = [
    { title: 'image too small', setup: (dir) => writeFileSync(path.join(dir, 'small.nes'), make_zq(LARGEST_ROM_OFFSET)),
      args: ['--image', 'small.nes'],
      err: 'small.nes is too small to hold every item location: it has 90700 bytes, and it must have more than 90700' },
    { title: 'image missing', args: ['--image', 'gone.nes'], err: 'cannot read gone.nes: No such file or directory' },
    { title: 'image is a directory', setup: (dir) => mkdirSync(path.join(dir, 'folder.nes')),
      args: ['--image', 'folder.nes'], err: 'cannot read folder.nes: Is a directory' },
    { title: 'image with a seed', args: ['--image', 'zq.nes', '42'], err: 'takes no seed or option words (got 42)', usage: true },
    { title: 'image with a patch', args: ['--image', 'zq.nes', '--ips', 'x.ips'], err: 'cannot go with --image', usage: true },
    { title: 'a flag without its file', args: ['42', '--ips'], err: '--ips needs a file name', usage: true },
    { title: 'CSV and check code', args: ['42', '--csv', '--check-code'], err: 'choose one of --csv and --check-code', usage: true },
    { title: 'patch without zq.nes', zq: null, args: ['42', '--ips', 'x.ips'],
      err: 'cannot read zq.nes, which the patch is made against: No such file or directory' },
    { title: 'patch against a zq.nes too small', zq: make_zq(LARGEST_ROM_OFFSET), args: ['42', '--ips', 'x.ips'],
      err: 'zq.nes is too small to hold every item location' },
    { title: 'patch over zq.nes', args: ['42', '--ips', './zq.nes'], err: './zq.nes is the input zq.nes, which is never written over' },
    { title: 'patch over a link to zq.nes', setup: (dir) => symlinkSync('zq.nes', path.join(dir, 'link.ips')),
      args: ['42', '--ips', 'link.ips'], err: 'link.ips is the input zq.nes' },
    { title: 'patch over a directory', setup: (dir) => mkdirSync(path.join(dir, 'x.ips')),
      args: ['42', '--ips', 'x.ips'], err: 'cannot write x.ips: Is a directory; nothing was written' },
    { title: 'patch into a missing directory', args: ['42', '--ips', 'nowhere/x.ips'],
      err: 'cannot write nowhere/x.ips: No such file or directory; nothing was written' },
    { title: 'patch over a device', args: ['42', '--ips', '/dev/full'], err: 'cannot write /dev/full: No space left on device; it is not a regular file' },
  ];
  for (const c of cases) {
    const dir = fresh_dir(c.zq === undefined ? make_zq() : c.zq);
    c.setup?.(dir);
    const before = readdirSync(dir).sort();
    const zq_before = existsSync(path.join(dir, 'zq.nes')) ? readFileSync(path.join(dir, 'zq.nes')) : null;
    const shown = spoiler(c.args, dir);
    expect(shown.status === 1, `${c.title}: status ${shown.status}`);
    expect(shown.out === '', `${c.title}: standard output ${JSON.stringify(shown.out)}`);
    expect(shown.err.startsWith(`zidaza-spoiler: ${c.err}`) || shown.err.includes(c.err),
      `${c.title}: ${JSON.stringify(shown.err)}`);
    expect(shown.err.includes('\nusage: zidaza-spoiler') === Boolean(c.usage), `${c.title}: usage shown or missing`);
    expect(JSON.stringify(readdirSync(dir).sort()) === JSON.stringify(before), `${c.title}: files ${readdirSync(dir)}`);
    if (zq_before) {
      expect(Buffer.compare(readFileSync(path.join(dir, 'zq.nes')), zq_before) === 0, `${c.title}: zq.nes changed`);
    }
  }
});

// A patch file is replaced whole or not at all: a write that the file size
// limit stops (the run killed by the signal, or told by an error when the
// signal is ignored) leaves the old file as it was.
await check('a failed patch write leaves the old file whole', () => {
  for (const limit of ['ulimit -f 0', "trap '' XFSZ; ulimit -f 0"]) {
    const dir = fresh_dir();
    const old = Buffer.from('an older patch that must survive\n');
    writeFileSync(path.join(dir, 'race.ips'), old);
    const shown = spoiler(['42', '--ips', 'race.ips'], dir, limit);
    expect(shown.status !== 0, `${limit}: status ${shown.status}`);
    expect(Buffer.compare(readFileSync(path.join(dir, 'race.ips')), old) === 0, `${limit}: race.ips changed`);
    expect(!/written/.test(shown.out), `${limit}: ${shown.out}`);
    const left = readdirSync(dir).filter((name) => name !== 'zq.nes' && name !== 'race.ips');
    if (shown.signal === null) {
      // Told by an error: it says so, and removes what it began.
      expect(shown.err.includes('cannot write race.ips: File too large; nothing was written'), `${limit}: ${shown.err}`);
      expect(left.length === 0, `${limit}: left ${left}`);
    } else {
      // Killed: at most its unfinished file is left, under another name.
      expect(left.every((name) => /^race\.ips\.zidaza-\d+-\d+\.tmp$/.test(name)), `${limit}: left ${left}`);
    }
  }
});

await check('patches written at once each land whole', async () => {
  const dir = fresh_dir();
  const zq = readFileSync(path.join(dir, 'zq.nes'));
  const seeds = ['1', '2', '3', '4', '5', '6', '7', '8'];
  const runs = seeds.map((seed) => new Promise((resolve) => {
    const child = spawn(options.spoiler, [seed, '--check-code', '--ips', 'race.ips'], { cwd: dir, stdio: 'ignore' });
    child.on('exit', (status) => resolve(status));
  }));
  const statuses = await Promise.all(runs);
  expect(statuses.every((status) => status === 0), `statuses ${statuses}`);
  const { bytes } = apply_ips(zq, readFileSync(path.join(dir, 'race.ips')));
  const images = seeds.map((seed) => zidaza_image(fresh_dir(), [seed]));
  expect(images.some((image) => Buffer.compare(Buffer.from(bytes), image) === 0),
    'the patch left is none of the seeds\' whole patches');
  expect(JSON.stringify(readdirSync(dir).sort()) === JSON.stringify(['race.ips', 'zq.nes']), `left ${readdirSync(dir)}`);
});

await check('--help lists every word on standard output', () => {
  const shown = spoiler(['--help']);
  expect(shown.status === 0 && shown.err === '', `status ${shown.status}, ${shown.err}`);
  for (const word of ['--csv', '--check-code', '--image FILE', '--ips FILE', '--help', '--version', 'zidaza-spoiler 42 s u']) {
    expect(shown.out.includes(word), `the usage lacks ${word}`);
  }
  const unknown = spoiler(['42', '--cvs']);
  expect(unknown.status === 1 && unknown.err.startsWith('zidaza-spoiler: unknown option --cvs\n')
    && unknown.err.endsWith(shown.out), `--cvs: ${unknown.err}`);
});

const failed = report();
if (failed === 0) {
  rmSync(scratch, { recursive: true, force: true });
} else {
  console.log(`kept ${scratch}`);
}
process.exit(failed === 0 ? 0 : 1);
