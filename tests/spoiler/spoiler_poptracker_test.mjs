// zidaza-spoiler --poptracker DIR: the tracker pack it writes, read as
// PopTracker reads a pack (manifest.json, scripts/init.lua and the JSON files
// it loads, the pictures they name), and its access rules evaluated for all
// 16 sets of key items a player can hold against the reachable sets of the
// literal requirement test, which the build writes into the pinned JSON.
//
// node spoiler_poptracker_test.mjs --spoiler build/zidaza-spoiler
//                                  --pinned build/tests/pinned_placements.json
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { inflateSync } from 'node:zlib';

import { check, expect, report } from '../support/checks.mjs';

const options = {};
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) {
  options[argv[i].replace(/^--/, '')] = argv[i + 1];
}
for (const name of ['spoiler', 'pinned']) {
  if (!options[name]) {
    console.error(`usage: node spoiler_poptracker_test.mjs --spoiler EXE --pinned JSON (missing --${name})`);
    process.exit(2);
  }
}
const pinned = JSON.parse(readFileSync(options.pinned, 'utf8'));
const scratch = mkdtempSync(path.join(tmpdir(), 'zidaza-pack-'));

function spoiler(args, cwd = scratch) {
  return spawnSync(path.resolve(options.spoiler), args, { cwd, encoding: 'utf8' });
}

// Every file under `dir`, as paths inside it with "/".
function files_under(dir, prefix = '') {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    return statSync(full).isDirectory() ? files_under(full, `${prefix}${name}/`) : [`${prefix}${name}`];
  }).sort();
}

const crc_table = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) {
    c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  }
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xFFFFFFFF;
  for (const byte of bytes) {
    c = crc_table[(c ^ byte) & 0xFF] ^ (c >>> 8);
  }
  return (c ^ 0xFFFFFFFF) >>> 0;
}

// Reads a PNG file as a viewer would: its chunks' CRCs, its header, and its
// pixel data inflated to the size the header promises.
function read_png(file) {
  const bytes = readFileSync(file);
  expect(bytes.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A])), `${file}: no PNG signature`);
  let at = 8;
  const chunks = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    expect(bytes.readUInt32BE(at + 8 + length) === crc32(bytes.subarray(at + 4, at + 8 + length)), `${file}: bad CRC in ${type}`);
    chunks.push({ type, data });
    at += 12 + length;
  }
  expect(chunks[0].type === 'IHDR' && chunks.at(-1).type === 'IEND', `${file}: chunks ${chunks.map((c) => c.type)}`);
  const width = chunks[0].data.readUInt32BE(0);
  const height = chunks[0].data.readUInt32BE(4);
  const pixels = inflateSync(Buffer.concat(chunks.filter((c) => c.type === 'IDAT').map((c) => c.data)));
  expect(chunks[0].data[8] === 8 && chunks[0].data[9] === 2, `${file}: not 8-bit RGB`);
  expect(pixels.length === height * (width * 3 + 1), `${file}: ${pixels.length} bytes of pixels for ${width} x ${height}`);
  return { width, height };
}

// PopTracker's reading of access rules: a location with none is reachable;
// otherwise it is when some rule has every one of its codes held.
function accessible(location, held_codes) {
  const rules = location.access_rules ?? [];
  return rules.length === 0 || rules.some((rule) => rule.split(',').every((code) => held_codes.includes(code.trim())));
}

const EXPECTED_FILES = [
  'images/k0.png', 'images/k1.png', 'images/k7.png', 'images/k9.png', 'images/map.png',
  'items/items.json', 'layouts/tracker.json', 'locations/locations.json', 'manifest.json',
  'maps/maps.json', 'scripts/init.lua',
];

try {
  const pack = path.join(scratch, 'pack');
  const made = spoiler(['--poptracker', pack]);
  const json = (name) => JSON.parse(readFileSync(path.join(pack, name), 'utf8'));

  await check('poptracker: the pack\'s files, each named as written', async () => {
    expect(made.status === 0 && made.stderr === '', `status ${made.status}: ${made.stderr}`);
    expect(JSON.stringify(files_under(pack)) === JSON.stringify(EXPECTED_FILES), `files ${files_under(pack)}`);
    const written = made.stdout.trimEnd().split('\n').map((line) => /^(.*) written\.$/.exec(line)?.[1]);
    expect(JSON.stringify(written.map((name) => path.relative(pack, name)).sort()) === JSON.stringify(EXPECTED_FILES),
      `written lines ${made.stdout}`);
    console.log(EXPECTED_FILES.map((name) => `# ${name}`).join('\n'));
  });

  await check('poptracker: the manifest, and init.lua loading every JSON file in order', async () => {
    const manifest = json('manifest.json');
    const version = /^zidaza-spoiler (\S+)\n$/.exec(spoiler(['--version']).stdout)[1];
    // The version is the layout's, which PopTracker keeps saves by: never
    // zidaza's, so that a new zidaza with the same layout keeps them.
    expect(manifest.name === 'zidaza tracker' && manifest.package_uid === 'zidaza_tracker'
      && manifest.package_version === '2' && manifest.package_version !== version
      && /^\d+\.\d+\.\d+$/.test(manifest.target_poptracker_version) && manifest.platform === 'nes'
      && typeof manifest.variants === 'object' && Object.keys(manifest.variants).length === 1,
    `manifest ${JSON.stringify(manifest)}`);
    const calls = [...readFileSync(path.join(pack, 'scripts/init.lua'), 'utf8')
      .matchAll(/^Tracker:(\w+)\("([^"]+)"\)$/gm)].map((m) => [m[1], m[2]]);
    expect(JSON.stringify(calls) === JSON.stringify([['AddItems', 'items/items.json'], ['AddMaps', 'maps/maps.json'],
      ['AddLocations', 'locations/locations.json'], ['AddLayouts', 'layouts/tracker.json']]), `init.lua ${JSON.stringify(calls)}`);
    for (const [, file] of calls) {
      json(file);
    }
  });

  await check('poptracker: four toggles, their pictures, the map and the layout', async () => {
    const items = json('items/items.json');
    expect(JSON.stringify(items.map((item) => [item.name, item.type, item.codes])) === JSON.stringify(
      pinned.key_items.map((code) => [`Key item ${code}`, 'toggle', `k${code}`])), `items ${JSON.stringify(items)}`);
    for (const item of items) {
      const { width, height } = read_png(path.join(pack, item.img));
      expect(width === 32 && height === 32, `${item.img}: ${width} x ${height}`);
    }
    const maps = json('maps/maps.json');
    expect(maps.length === 1, `maps ${JSON.stringify(maps)}`);
    const map = read_png(path.join(pack, maps[0].img));
    const layouts = json('layouts/tracker.json');
    const root = layouts.tracker_default;
    const grids = JSON.stringify(root).match(/"rows":\[\[[^\]]*\]\]/g);
    expect(root && grids && grids.every((grid) => grid === `"rows":[[${items.map((item) => `"${item.codes}"`).join(',')}]]`),
      `layout ${JSON.stringify(layouts)}`);
    expect(root.content.some((widget) => widget.type === 'map' && JSON.stringify(widget.maps) === JSON.stringify([maps[0].name])),
      'the layout shows no map');
    // Every location stands on the map, each in a place of its own.
    const spots = json('locations/locations.json').flatMap((group) => group.children)
      .flatMap((location) => location.map_locations);
    expect(spots.every((spot) => spot.map === maps[0].name && spot.x > 0 && spot.x < map.width && spot.y > 0 && spot.y < map.height),
      `spots ${JSON.stringify(spots)} on ${map.width} x ${map.height}`);
    expect(new Set(spots.map((spot) => `${spot.x},${spot.y}`)).size === 37, 'two locations share a spot');
  });

  await check('poptracker: the 37 locations in their groups, as zidaza-spoiler groups them', async () => {
    const groups = json('locations/locations.json');
    const csv = spoiler(['42', '--csv']).stdout.trimEnd().split('\n').slice(1).map((line) => line.split(','));
    const expected = [1, 2, 3, 4].map((group) => ({ name: `Group ${group}`,
      children: csv.filter((row) => row[2] === String(group)).map((row) => `Location ${row[0]}`) }));
    const shown = groups.map((group) => ({ name: group.name, children: group.children.map((child) => child.name) }));
    expect(JSON.stringify(shown) === JSON.stringify(expected), `groups ${JSON.stringify(shown)}`);
  });

  await check('poptracker: the access rules of each of the 16 held sets give the reachable set', async () => {
    const locations = json('locations/locations.json').flatMap((group) => group.children);
    const lines = [];
    for (let mask = 0; mask < 16; ++mask) {
      const held = pinned.key_items.filter((_, k) => (mask >> k) & 1);
      const codes = held.map((code) => `k${code}`);
      const reachable = locations.map((location, index) => (accessible(location, codes) ? index : -1)).filter((i) => i >= 0);
      expect(JSON.stringify(reachable) === JSON.stringify(pinned.reachable[mask]),
        `held {${held}}: the rules reach ${reachable}, the requirement test ${pinned.reachable[mask]}`);
      lines.push(`held {${held.join(',')}}: ${reachable.length} reachable, as reachable_with says`);
    }
    console.log(lines.map((line) => `# ${line}`).join('\n'));
  });

  await check('poptracker: written again, the pack is the same; refusals say why', async () => {
    const first = EXPECTED_FILES.map((name) => readFileSync(path.join(pack, name)));
    const again = spoiler(['--poptracker', pack]);
    expect(again.status === 0, again.stderr);
    expect(EXPECTED_FILES.every((name, i) => readFileSync(path.join(pack, name)).equals(first[i])), 'another pack the second time');
    const blocked = path.join(scratch, 'blocked');
    writeFileSync(blocked, 'a file, not a folder');
    const cases = [
      { args: ['--poptracker'], err: '--poptracker needs a file name', usage: true },
      { args: ['--poptracker', 'p', '42'], err: '--poptracker writes the tracker pack, the same for every seed, and goes with no other word', usage: true },
      { args: ['--poptracker', 'p', '--csv'], err: 'goes with no other word', usage: true },
      { args: ['--poptracker', blocked], err: `zidaza-spoiler: cannot make the folder ${blocked}`, usage: false },
    ];
    for (const c of cases) {
      const result = spoiler(c.args);
      expect(result.status === 1 && result.stdout === '' && result.stderr.includes(c.err)
        && result.stderr.includes('\nusage: zidaza-spoiler') === c.usage,
      `${c.args.join(' ')}: status ${result.status}, "${result.stderr}"`);
    }
    expect(!existsSync(path.join(scratch, 'p')), 'a refused run wrote a pack');
    expect(readFileSync(blocked, 'utf8') === 'a file, not a folder', 'the file in the way was changed');
  });
} finally {
  rmSync(scratch, { recursive: true, force: true });
}

process.exit(report() === 0 ? 0 : 1);
