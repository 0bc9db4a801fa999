// The page's Find a seed against one native core, side by side: the page in
// headless Chromium searching with 1 worker and with every core the browser
// offers, the same page made to fall back to its seed-by-seed engine (as in
// a browser without WebAssembly's vector instructions) on 1 worker, and
// zidaza-census --list on one thread with the same filter, each with more
// upgrades off and on, repeated. A filter that no seed of the
// measured stretch passes keeps each search going; the page's rate is read
// from its own progress line between two counts after the first (so that
// the workers' start is left out), the census's from its wall time. Prints
// one line a run and a table of medians, with the machine's load.
//
//   node tests/web/finder_rate.mjs --page build/web/zidaza.html
//        --census build/zidaza-census [--seconds 8] [--repeat 3]
//        [--workers 1,N] [--filter code=00000000]
//
// Needs playwright-core (npm ci in tests/web) and Chromium (chromium on
// PATH, or ZIDAZA_CHROMIUM).
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { cpus, tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const options = { seconds: '8', repeat: '3', filter: 'code=00000000', workers: '' };
for (let i = 2; i < process.argv.length; i += 2) {
  options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
}
if (!options.page || !options.census) {
  console.error('usage: node finder_rate.mjs --page HTML --census EXE [--seconds S] [--repeat R] ' +
    '[--workers 1,N] [--filter FILTER]');
  process.exit(2);
}
const seconds = Number(options.seconds);
const repeat = Number(options.repeat);

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');
const chromium_path = process.env.ZIDAZA_CHROMIUM ||
  ['/usr/bin/chromium', '/usr/bin/chromium-browser', '/usr/bin/google-chrome'].find(existsSync);

const load = () => readFileSync('/proc/loadavg', 'utf8').trim().split(' ').slice(0, 3).join(' ');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const rounded = (n) => Math.round(n).toLocaleString('en-US');

const is_root = process.getuid?.() === 0;
const profile = mkdtempSync(path.join(tmpdir(), 'zidaza-rate-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: chromium_path,
  headless: true,
  chromiumSandbox: !is_root,
  args: [...(is_root ? ['--no-sandbox'] : []), '--disable-gpu', '--no-first-run'],
});
const page_url = pathToFileURL(path.resolve(options.page)).href;
const page = context.pages()[0] ?? (await context.newPage());
await page.goto(page_url);
await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Pick'));
// The page as a browser without vector instructions has it: every module
// that holds the prefix of the vector instructions (253) is refused.
const plain_page = await context.newPage();
await plain_page.addInitScript(() => {
  const validate = WebAssembly.validate.bind(WebAssembly);
  WebAssembly.validate = (bytes) => !new Uint8Array(bytes.buffer || bytes).includes(253) &&
    validate(bytes);
});
await plain_page.goto(page_url);
await plain_page.waitForFunction(() =>
  document.getElementById('status').textContent.startsWith('Pick'));
const browser_cores = await page.evaluate(() => navigator.hardwareConcurrency);
const vector = await page.evaluate(() => document.getElementById('finder-engine-note') === null);
const worker_counts = options.workers ? options.workers.split(',').map(Number) : [1, browser_cores];

// The page's rate: seeds a second between the first count it shows and the
// last within `seconds`.
async function page_rate(page, workers, more_upgrades) {
  await page.fill('#finder-workers', String(workers));
  await page.setChecked('#more-upgrades', more_upgrades);
  await page.fill('#finder-filter', options.filter);
  const counts = await page.evaluate((wait) => new Promise((resolve) => {
    const status = document.getElementById('finder-status');
    const seen = [];
    const observer = new MutationObserver(() => {
      const at = status.textContent.indexOf(' seeds looked at');
      if (at >= 0) {
        const words = status.textContent.slice(0, at).trim().split(' ');
        seen.push([performance.now(), Number(words[words.length - 1].split(',').join(''))]);
      } else if (!document.getElementById('finder-found').hidden) {
        seen.push([performance.now(), -1]);
      }
    });
    observer.observe(status, { childList: true, characterData: true, subtree: true });
    document.getElementById('find-seed').click();
    setTimeout(() => {
      observer.disconnect();
      document.getElementById('stop-finding').click();
      resolve(seen);
    }, wait * 1000);
  }), seconds);
  if (counts.some(([, n]) => n < 0) || counts.length < 3) {
    throw new Error(`the page's search did not run for ${seconds} s: ${JSON.stringify(counts)}`);
  }
  const [t0, n0] = counts[0];
  const [t1, n1] = counts[counts.length - 1];
  return (n1 - n0) / ((t1 - t0) / 1000);
}

// One native core: zidaza-census --list on one thread over a stretch of
// seeds that takes about `seconds`, from a first run's rate.
let stretch = 1000000;
function census_rate(more_upgrades) {
  const run = (count) => {
    const started = process.hrtime.bigint();
    const result = spawnSync(options.census, ['--range', '1000', String(1000 + count - 1),
      '--upgrades', more_upgrades ? 'on' : 'off', '--threads', '1', '--where', options.filter,
      '--list', '1'], { encoding: 'utf8' });
    const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
    if (result.status !== 0 || !result.stdout.includes('No seed of the range passes')) {
      throw new Error(`zidaza-census: ${result.status} ${result.stdout}${result.stderr}`);
    }
    return { rate: count / elapsed, form: /engine's (\S+) form/.exec(result.stdout)?.[1] ?? '?' };
  };
  const first = run(stretch);
  stretch = Math.max(stretch, Math.round(first.rate * seconds));
  return run(stretch);
}

console.log(`machine: ${cpus().length} cores, ${cpus()[0].model}; ` +
  `flags ${['avx2', 'avx512f'].filter((flag) => readFileSync('/proc/cpuinfo', 'utf8').includes(` ${flag}`)).join(' ') || 'none'}`);
console.log(`browser: ${await context.browser()?.version() ?? 'chromium'}, hardwareConcurrency ${browser_cores}, ` +
  `vector instructions ${vector ? 'yes' : 'no'}; filter ${options.filter}; load before ${load()}`);
const results = {};
for (let r = 0; r < repeat; ++r) {
  for (const more_upgrades of [false, true]) {
    const key = (what) => `${what} ${more_upgrades ? 'on' : 'off'}`;
    const native = census_rate(more_upgrades);
    (results[key('census')] ??= []).push(native.rate);
    console.log(`run ${r + 1}, more upgrades ${more_upgrades ? 'on ' : 'off'}: census 1 thread ` +
      `(${native.form}) ${rounded(native.rate)}/s, load ${load()}`);
    const plain = await page_rate(plain_page, 1, more_upgrades);
    (results[key('plain')] ??= []).push(plain);
    console.log(`run ${r + 1}, more upgrades ${more_upgrades ? 'on ' : 'off'}: page, seed by seed, ` +
      `1 worker ${rounded(plain)}/s, load ${load()}`);
    for (const workers of worker_counts) {
      const rate = await page_rate(page, workers, more_upgrades);
      (results[key(`page ${workers}`)] ??= []).push(rate);
      console.log(`run ${r + 1}, more upgrades ${more_upgrades ? 'on ' : 'off'}: page ${workers} ` +
        `worker${workers === 1 ? '' : 's'} ${rounded(rate)}/s, load ${load()}`);
    }
  }
}
console.log('\nmedians of ' + repeat + ' runs (seeds a second; x: against one native core)');
for (const setting of ['off', 'on']) {
  const native = median(results[`census ${setting}`]);
  const cells = worker_counts.map((workers) => {
    const rate = median(results[`page ${workers} ${setting}`]);
    return `page ${workers}w ${rounded(rate)} (${(rate / native).toFixed(2)}x)`;
  });
  const plain = median(results[`plain ${setting}`]);
  console.log(`more upgrades ${setting}: census 1 thread ${rounded(native)}; page seed by seed 1w ` +
    `${rounded(plain)} (${(plain / native).toFixed(2)}x); ${cells.join('; ')}`);
}
console.log(`load after ${load()}`);
await context.close();
rmSync(profile, { recursive: true, force: true });
