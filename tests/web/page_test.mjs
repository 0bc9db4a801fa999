// Drives the built page in headless Chromium and checks it against the
// console programs: every download must equal what zidaza writes for the
// same image and arguments, its messages zidaza's lines, and every spoiler
// table what zidaza-spoiler prints for the same seed; and the seed's layout,
// in the download and in the table, must be the one pinned for it in the
// JSON file that the build writes from tests/support/pinned_placements.h.
//
// node page_test.mjs --page build/web/zidaza.html --zidaza build/zidaza
//                    --spoiler build/zidaza-spoiler --out build/web
//                    --pinned build/tests/pinned_placements.json
//
// Exits 77 (skipped) when playwright-core or Chromium is missing, unless
// ZIDAZA_WEB_REQUIRED=1, which makes that a failure.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { check, expect, report } from '../support/checks.mjs';
import { form_checks } from './form_checks.mjs';
import { racing_checks } from './racing_checks.mjs';
import { tracker_checks } from './tracker_checks.mjs';
import { finder_checks } from './finder_checks.mjs';
import { names_checks } from './names_checks.mjs';

const SKIPPED = 77;
const required = process.env.ZIDAZA_WEB_REQUIRED === '1';

function give_up(reason) {
  if (required) {
    console.error(`FAILED: ${reason}`);
    process.exit(1);
  }
  console.log(`skipped: ${reason}`);
  process.exit(SKIPPED);
}

function read_options(argv) {
  const options = {};
  for (let i = 0; i < argv.length; i += 2) {
    options[argv[i].replace(/^--/, '')] = argv[i + 1];
  }
  for (const name of ['page', 'zidaza', 'spoiler', 'out', 'pinned']) {
    if (!options[name]) {
      console.error(`usage: node page_test.mjs --page HTML --zidaza EXE --spoiler EXE --out DIR --pinned JSON (missing --${name})`);
      process.exit(2);
    }
    // The console programs run in directories of their own.
    options[name] = path.resolve(options[name]);
  }
  return options;
}

function find_chromium() {
  if (process.env.ZIDAZA_CHROMIUM) {
    return process.env.ZIDAZA_CHROMIUM;
  }
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const candidate = path.join(dir, name);
      if (dir && existsSync(candidate)) {
        return candidate;
      }
    }
  }
  return null;
}

const options = read_options(process.argv.slice(2));
// A CommonJS require, so that NODE_PATH is searched as well as node_modules.
const require = createRequire(import.meta.url);
let chromium;
try {
  ({ chromium } = require('playwright-core'));
} catch {
  give_up('the node package playwright-core is missing (run npm ci in tests/web)');
}
const chromium_path = find_chromium();
if (!chromium_path) {
  give_up('no Chromium found on PATH or in ZIDAZA_CHROMIUM');
}
if (!existsSync(options.page)) {
  give_up(`the page ${options.page} was not built`);
}

const EXPECTED_SIZE = 131088;
const LARGEST_ROM_OFFSET = 90700;
// The layouts that seeds must give, worked out apart from the engine.
const pinned = JSON.parse(readFileSync(options.pinned, 'utf8'));
const scratch = mkdtempSync(path.join(tmpdir(), 'zidaza-web-'));

// A generated image: no byte repeats the pattern of its neighbours, so a
// byte stored at a wrong offset or a shifted copy shows.
function make_image(size) {
  const image = new Uint8Array(size);
  for (let i = 0; i < size; ++i) {
    image[i] = (i * 131 + (i >> 9) * 7 + 3) & 0xff;
  }
  return image;
}

let run_count = 0;

// Runs build/zidaza in a fresh directory holding the image as zq.nes.
function run_console(image, args) {
  const dir = path.join(scratch, `console-${++run_count}`);
  mkdirSync(dir);
  writeFileSync(path.join(dir, 'zq.nes'), image);
  const result = spawnSync(options.zidaza, args, { cwd: dir, encoding: 'latin1' });
  const written = /^(\S+) written\.$/m.exec(result.stdout);
  const seed_line = /^Your seed number is: -?\d+$/m.exec(result.stdout);
  const lines = result.stdout.split('\n');
  const count_at = lines.findIndex((line) => line.startsWith('number of args '));
  const seed_at = lines.findIndex((line) => line.startsWith('Your seed number is: '));
  return {
    status: result.status,
    stdout: result.stdout,
    stderr: result.stderr,
    name: written ? written[1] : null,
    bytes: written ? readFileSync(path.join(dir, written[1])) : null,
    seed_line: seed_line ? seed_line[0] : null,
    // Its "Filesize" line, and every line from the argument count to the
    // seed line.
    size_line: lines.find((line) => line.startsWith('Filesize: ')) ?? null,
    notes: count_at >= 0 && seed_at > count_at ? lines.slice(count_at + 1, seed_at) : null,
  };
}

// Runs zidaza-spoiler --csv: the rows, and the notes it prints on standard
// error (the seed line and the check code).
function run_spoiler(seed, more_upgrades) {
  const args = [String(seed), '--csv'];
  if (more_upgrades) {
    args.push('u');
  }
  const result = spawnSync(options.spoiler, args, { encoding: 'utf8' });
  if (result.status !== 0) {
    throw new Error(`zidaza-spoiler ${args.join(' ')} failed: ${result.stderr}`);
  }
  const lines = result.stdout.trimEnd().split('\n');
  return {
    header: lines[0],
    rows: lines.slice(1).map((line) => line.split(',')),
    check_code: /^Check code: (\S+)$/m.exec(result.stderr)[1],
    seed_line: /^Your seed number is: -?\d+$/m.exec(result.stderr)[0],
  };
}

const is_root = process.getuid?.() === 0;
const profile = mkdtempSync(path.join(tmpdir(), 'zidaza-chromium-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: chromium_path,
  headless: true,
  // The sandbox cannot start as root; elsewhere it stays on.
  chromiumSandbox: !is_root,
  acceptDownloads: true,
  viewport: { width: 1000, height: 900 },
  args: [
    ...(is_root ? ['--no-sandbox'] : []),
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
});

// The page as a player opens it from a web server: served from this
// machine's loopback alone, under a name that shows nothing of the build's
// folders. The same page opened from disk has its own checks
// (racing_checks), with file_url.
const page_bytes = readFileSync(options.page);
const server = createServer((request, response) => {
  if (request.url.split('#')[0] === '/zidaza.html') {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(page_bytes);
  } else {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const page_url = `http://localhost:${server.address().port}/zidaza.html`;
const file_url = pathToFileURL(path.resolve(options.page)).href;
// Every request that any page of the browser makes, and every script error
// or policy violation it reports.
const requests = [];
const page_errors = [];
context.on('request', (request) => requests.push(request.url()));
context.on('weberror', (error) => page_errors.push(String(error.error())));
context.on('console', (message) => {
  if (message.type() === 'error' || message.type() === 'warning') {
    page_errors.push(`${message.type()}: ${message.text()}`);
  }
});

const page = context.pages()[0] ?? (await context.newPage());

// Opens the page, with `fragment` ("#seed=42&u") after its address.
async function open_page(fragment = '') {
  await page.goto(page_url + fragment);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Pick'));
}

async function give_file(image, name, via) {
  if (via === 'drop') {
    await page.evaluate(
      ({ base64, name: file_name }) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const transfer = new DataTransfer();
        transfer.items.add(new File([bytes], file_name, { type: 'application/octet-stream' }));
        const zone = document.getElementById('drop-zone');
        zone.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        zone.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      },
      { base64: Buffer.from(image).toString('base64'), name },
    );
  } else {
    await page.setInputFiles('#image-file', {
      name,
      mimeType: 'application/octet-stream',
      buffer: Buffer.from(image),
    });
  }
  await page.waitForFunction(() => document.getElementById('status').textContent === 'Ready.');
}

// Reads what the page shows after a run.
async function read_result() {
  await page.waitForSelector('#result:not([hidden])');
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    const ok = !document.getElementById('success').hidden;
    return {
      ok,
      messages: [...document.querySelectorAll('#messages li')].map((li) => li.textContent),
      error: document.getElementById('error').hidden ? '' : text('error'),
      seed_line: ok ? text('seed-line') : null,
      check_code: ok ? text('check-code') : null,
      rows: ok
        ? [...document.querySelectorAll('#spoiler tbody tr')].map((tr) =>
            [...tr.cells].map((td) => td.textContent))
        : [],
      focused: document.activeElement ? document.activeElement.id : '',
      download_label: text('download'),
    };
  });
}

async function download() {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  return { name: file.suggestedFilename(), bytes: readFileSync(await file.path()) };
}

// Randomizes on the page with mouse and form filling, or by keyboard alone
// once the file is given.
// With `random`, the browser's random source gives that word first, so that
// a run that takes a random seed takes a pinned one.
async function run_page({ image, name = 'zq.nes', seed, more_upgrades, save_seed, via, random }) {
  await open_page();
  if (random !== undefined) {
    await page.evaluate((word) => {
      const words = [word];
      const real = crypto.getRandomValues.bind(crypto);
      crypto.getRandomValues = (array) => (words.length > 0 ? array.fill(words.shift()) : real(array));
    }, random);
  }
  await give_file(image, name, via);
  if (via === 'keyboard') {
    await page.focus('#image-file');
    await page.keyboard.press('Tab');
    await page.keyboard.type(seed);
    // The page ticks the options of the last visit again: a box is toggled
    // only when it differs from what the case wants.
    await page.keyboard.press('Tab');
    if (more_upgrades !== (await page.isChecked('#more-upgrades'))) {
      await page.keyboard.press('Space');
    }
    await page.keyboard.press('Tab');
    if (save_seed !== (await page.isChecked('#save-seed'))) {
      await page.keyboard.press('Space');
    }
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
  } else {
    await page.fill('#seed', seed);
    await page.setChecked('#more-upgrades', more_upgrades);
    await page.setChecked('#save-seed', save_seed);
    await page.click('#randomize');
  }
  return read_result();
}

// The arguments that the form stands for: "SEED u s".
function console_args({ seed, more_upgrades, save_seed }) {
  const args = [];
  if (seed !== '') {
    args.push(seed);
  }
  if (more_upgrades) {
    args.push('u');
  }
  if (save_seed) {
    args.push('s');
  }
  return args;
}

function same_bytes(a, b) {
  return a.length === b.length && Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
}

// The pinned layout of a seed as the seed line shows it.
function pinned_placement(seed_line, more_upgrades) {
  const shown_seed = Number(/^Your seed number is: (-?\d+)$/.exec(seed_line)[1]);
  const seed = shown_seed < 0 ? shown_seed + 2 ** 32 : shown_seed;
  const entry = pinned.placements.find((p) => p.seed === seed && p.more_upgrades === more_upgrades);
  expect(entry, `seed ${seed} (more upgrades ${more_upgrades}) is not pinned`);
  return entry.placement;
}

// The image with the pinned layout of the run stored at the offsets.
function pinned_image(image, seed_line, more_upgrades) {
  const expected = Buffer.from(image);
  pinned_placement(seed_line, more_upgrades).forEach((code, i) => {
    expected[pinned.offsets[i]] = code;
  });
  return expected;
}

// The page's spoiler must be zidaza-spoiler's for the seed the run used.
function check_spoiler(shown, more_upgrades) {
  const seed = /^Your seed number is: (-?\d+)$/.exec(shown.seed_line)[1];
  const spoiler = run_spoiler(seed, more_upgrades);
  expect(spoiler.header === 'index,offset,group,item,mark,requires,sphere', `CSV header ${spoiler.header}`);
  expect(JSON.stringify(shown.rows) === JSON.stringify(spoiler.rows),
    `spoiler table differs from zidaza-spoiler ${seed}:\n${JSON.stringify(shown.rows)}\n${JSON.stringify(spoiler.rows)}`);
  expect(shown.check_code === spoiler.check_code,
    `check code ${shown.check_code}, zidaza-spoiler says ${spoiler.check_code}`);
  expect(/^[0-9A-F]{8}$/.test(shown.check_code), `check code ${shown.check_code}`);
  const items = shown.rows.map((row) => Number(row[3]));
  expect(JSON.stringify(items) === JSON.stringify(pinned_placement(shown.seed_line, more_upgrades)),
    `spoiler items ${JSON.stringify(items)} are not the pinned layout`);
}

const standard = make_image(EXPECTED_SIZE);
// The console's note of a seed argument as the page shows it: the seed in
// the signed form that the seed line shows ("Using userdefined seed: -1"
// for the console's 4294967295).
function signed_note(line) {
  const user = /^Using userdefined seed: (\d+)$/.exec(line);
  if (!user) {
    return line;
  }
  const seed = Number(user[1]);
  return `Using userdefined seed: ${seed >= 2 ** 31 ? seed - 2 ** 32 : seed}`;
}
// The runs that take a random seed give the console the seed they show.
const shown_seed = (shown) => /^Your seed number is: (-?\d+)$/.exec(shown.seed_line)[1];

// Runs with a picked, dropped or keyboard-given image that the page accepts:
// the download must equal the console program's output. Every seed is
// pinned; a case with `random` has the browser's random source give that
// word, and gives the console the seed the page shows.
const accepted_cases = [
  { title: 'seed 42', seed: '42', more_upgrades: false, save_seed: false },
  { title: 'seed 42, more upgrades', seed: '42', more_upgrades: true, save_seed: false },
  { title: 'seed 42, named after the seed', seed: '42', more_upgrades: false, save_seed: true },
  { title: 'seed 42, both options', seed: '42', more_upgrades: true, save_seed: true },
  { title: 'seed -1 reads as 4294967295', seed: '-1', more_upgrades: false, save_seed: true },
  { title: 'seed with blanks, sign and a tail', seed: '  +1000000007abc', more_upgrades: true, save_seed: true },
  { title: 'seed beyond 32 bits saturates', seed: '99999999999', more_upgrades: false, save_seed: true },
  { title: 'seed 2147483648 is shown negative', seed: '2147483648', more_upgrades: false, save_seed: true },
  { title: 'seed 0 takes a random seed', seed: '0', more_upgrades: false, save_seed: true, random: 2147483647 },
  { title: 'empty seed takes a random seed', seed: '', more_upgrades: true, save_seed: true, random: 3000000000 },
  { title: 'dropped file', seed: '35', more_upgrades: false, save_seed: true, via: 'drop' },
  { title: 'keyboard alone', seed: '42', more_upgrades: true, save_seed: true, via: 'keyboard' },
  { title: 'one byte too long: warned, still randomized', seed: '12345', more_upgrades: false, save_seed: true,
    image: make_image(EXPECTED_SIZE + 1), warned: true },
  { title: 'smallest image that holds every location', seed: '2', more_upgrades: true, save_seed: false,
    image: make_image(LARGEST_ROM_OFFSET + 1), warned: true },
];

try {
  for (const c of accepted_cases) {
    await check(c.title, async () => {
      const image = c.image ?? standard;
      const shown = await run_page({ ...c, image });
      const expected = run_console(image, console_args(c.random !== undefined ? { ...c, seed: shown_seed(shown) } : c));
      expect(expected.status === 0 && expected.bytes, `zidaza failed: ${expected.stderr}`);
      expect(shown.ok, `the page refused the image: ${shown.error}`);
      expect(shown.seed_line === expected.seed_line, `seed line "${shown.seed_line}", zidaza "${expected.seed_line}"`);
      expect(shown.focused === 'download', `focus is on "${shown.focused}" after the run, not on the download`);
      expect(shown.messages.includes(`Filesize: ${image.length} bytes.`), `messages ${JSON.stringify(shown.messages)}`);
      const warned = shown.messages.some((m) => m.startsWith('This is not the expected cartridge image'));
      expect(warned === Boolean(c.warned), `size warning shown: ${warned}`);
      if (c.random !== undefined) {
        expect(shown.messages.includes('Generating a random seed.'),
          `no random seed message in ${JSON.stringify(shown.messages)}`);
      } else {
        // The console's lines for the same arguments, after the page's own
        // line about the image.
        const lines = [expected.size_line, shown.messages[1], ...expected.notes.map(signed_note)];
        expect(JSON.stringify(shown.messages) === JSON.stringify(lines),
          `messages ${JSON.stringify(shown.messages)}, zidaza's lines ${JSON.stringify(lines)}`);
      }
      const file = await download();
      expect(file.name === expected.name, `download named ${file.name}, zidaza wrote ${expected.name}`);
      expect(shown.download_label === `Download ${expected.name}`, `link says "${shown.download_label}"`);
      expect(same_bytes(file.bytes, expected.bytes), 'the download differs from what zidaza wrote');
      expect(same_bytes(file.bytes, pinned_image(image, shown.seed_line, c.more_upgrades)),
        'the download does not hold the pinned layout of the seed');
      check_spoiler(shown, c.more_upgrades);
    });
  }

  await check('an image too small to hold every location is refused', async () => {
    const image = make_image(LARGEST_ROM_OFFSET);
    const shown = await run_page({ image, seed: '42', more_upgrades: false, save_seed: false });
    expect(!shown.ok, 'the page accepted it');
    expect(shown.error.includes('too small') && shown.error.includes(`it has ${LARGEST_ROM_OFFSET} bytes`)
      && shown.error.includes(`more than ${LARGEST_ROM_OFFSET}`) && shown.error.endsWith('Nothing written.'),
      `error "${shown.error}"`);
    expect(shown.focused === 'result-title', `focus is on "${shown.focused}"`);
    expect(await page.isHidden('#download'), 'a download is offered');
    const expected = run_console(image, ['42']);
    expect(expected.status === 1 && !expected.bytes && expected.stderr.includes('too small'),
      'zidaza did not refuse it too');
  });

  await check('a new image after a refusal is randomized', async () => {
    await give_file(standard, 'zq.nes', 'picker');
    await page.fill('#seed', '42');
    await page.click('#randomize');
    const shown = await read_result();
    expect(shown.ok && shown.error === '', `still refused: ${shown.error}`);
    const file = await download();
    expect(same_bytes(file.bytes, run_console(standard, ['42']).bytes), 'the download differs from zidaza');
    expect(same_bytes(file.bytes, pinned_image(standard, shown.seed_line, false)),
      'the download does not hold the pinned layout of 42');
  });

  await check('the page looks right after a run, on a desk and on a phone', async () => {
    const shown = await run_page({ image: standard, seed: '42', more_upgrades: false, save_seed: true });
    expect(shown.ok, shown.error);
    mkdirSync(options.out, { recursive: true });
    await page.screenshot({ path: path.join(options.out, 'zidaza-page.png'), fullPage: true });
    await page.setViewportSize({ width: 390, height: 844 });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    await page.screenshot({ path: path.join(options.out, 'zidaza-page-phone.png'), fullPage: true });
    await page.setViewportSize({ width: 1000, height: 900 });
    expect(overflow <= 0, `the page is ${overflow} pixels wider than a phone's screen`);
  });

  await check('the footer shows the version that zidaza-spoiler --version prints', async () => {
    const result = spawnSync(options.spoiler, ['--version'], { encoding: 'utf8' });
    const version = /^zidaza-spoiler (\d+(?:\.\d+)+)\n$/.exec(result.stdout);
    expect(result.status === 0 && version, `zidaza-spoiler --version printed "${result.stdout}"`);
    await open_page();
    const footer = await page.textContent('footer');
    expect(footer.startsWith(`zidaza ${version[1]},`), `footer "${footer}"`);
  });

  // The share link, the spoiler kept closed, the random seed, the seed box's
  // notes, the phone layout and the patch: in racing_checks.mjs.
  await racing_checks({ page, page_url, file_url, check, expect, open_page, give_file, read_result, run_page,
    run_console, same_bytes, make_image, options });

  // The seed box's option words and blanks, the long-name share link and
  // the note on a file without its header: in form_checks.mjs.
  await form_checks({ page, check, expect, open_page, run_page, run_console, same_bytes, make_image,
    pinned_image });

  // The tracker, its hints, its board in the link and in localStorage, and
  // its layouts: in tracker_checks.mjs.
  await tracker_checks({ page, page_url, check, expect, open_page, give_file, run_page, make_image,
    options, pinned });

  // The names a player brings: in names_checks.mjs.
  await names_checks({ page, check, expect, open_page, run_page, make_image, options });

  // Find a seed, and the JSON spoiler: in finder_checks.mjs.
  await finder_checks({ page, page_url, check, expect, open_page, run_page, make_image, options });

  await check('no request leaves the page, and no script error or policy violation', async () => {
    const foreign = requests.filter((url) => url !== page_url && url !== file_url && !url.startsWith('blob:')
      && !url.startsWith('data:') && url !== 'about:blank');
    expect(requests.includes(page_url), 'the page itself was never requested: the record is broken');
    expect(foreign.length === 0, `requests: ${foreign.join(', ')}`);
    expect(page_errors.length === 0, `errors: ${page_errors.join(' | ')}`);
  });
} finally {
  await context.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
  rmSync(scratch, { recursive: true, force: true });
}

process.exit(report() === 0 ? 0 : 1);
