// The page's words for racers, checked in Chromium by page_test.mjs, which
// hands in its browser page and helpers: the share link and its round trip,
// the copy buttons, the spoiler kept closed, the random seed, the seed box's
// notes, the phone layout, the announcement for screen readers, and the IPS
// patch, applied by tests/support/ips_apply.mjs (not the program's code) and
// compared with zidaza's image.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { apply_ips } from '../support/ips_apply.mjs';

export async function racing_checks(h) {
  const { page, page_url, file_url, check, expect, open_page, give_file, read_result, run_page, run_console,
    same_bytes, make_image, options } = h;
  const standard = make_image(131088);

  const seed_of = (shown) => /^Your seed number is: (-?\d+)$/.exec(shown.seed_line)[1];

  async function download_of(selector) {
    const [file] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
    return { name: file.suggestedFilename(), bytes: readFileSync(await file.path()) };
  }

  // Runs again on the open page, with what the form holds.
  async function run_again() {
    await page.click('#randomize');
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Ready.');
    return read_result();
  }

  const form_state = () => page.evaluate(() => ({
    seed: document.getElementById('seed').value,
    more_upgrades: document.getElementById('more-upgrades').checked,
    save_seed: document.getElementById('save-seed').checked,
  }));

  // Records what the copy buttons hand to the clipboard.
  const watch_clipboard = () => page.evaluate(() => {
    window.copied = [];
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: { writeText: async (text) => { window.copied.push(text); } },
    });
  });

  function spoiler_check_code(seed, more_upgrades) {
    const result = spawnSync(options.spoiler, [seed, ...(more_upgrades ? ['u'] : []), '--check-code'],
      { encoding: 'utf8' });
    return result.stdout.trim();
  }

  await check('racing: the share link and race line reproduce the run', async () => {
    const shown = await run_page({ image: standard, seed: '42', more_upgrades: true, save_seed: true });
    expect(shown.ok, shown.error);
    const link = await page.inputValue('#share-link');
    expect(link === `${page_url}#seed=42&u&s`, `link ${link}`);
    const race_line = await page.textContent('#race-line');
    expect(race_line === `zidaza 42 u, check code ${spoiler_check_code('42', true)}`
      && race_line === 'zidaza 42 u, check code 17A4A444', `race line ${race_line}`);
    await watch_clipboard();
    await page.click('#copy-link');
    await page.click('#copy-race-line');
    const copied = await page.evaluate(() => window.copied);
    expect(JSON.stringify(copied) === JSON.stringify([link, race_line]), `copied ${JSON.stringify(copied)}`);
    expect(await page.textContent('#copy-status') === 'Race line copied.', 'no word that it was copied');

    // Opened from the link, the page fills the form and makes the same
    // image.
    // From another page first, so that the link loads the page anew rather
    // than only changing its fragment.
    await page.goto('about:blank');
    await page.goto(link);
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Pick'));
    const state = await form_state();
    expect(state.seed === '42' && state.more_upgrades && state.save_seed, `form ${JSON.stringify(state)}`);
    await give_file(standard, 'zq.nes', 'picker');
    const again = await run_again();
    expect(again.seed_line === shown.seed_line && again.check_code === shown.check_code,
      `again: ${again.seed_line} ${again.check_code}`);
    const file = await download_of('#download');
    const expected = run_console(standard, ['42', 'u', 's']);
    expect(file.name === 'zqr42.nes' && same_bytes(file.bytes, expected.bytes), 'the link made another image');

    // A seed that a random draw gave comes back in its signed form; the
    // text of a link is decoded; a new fragment fills the form again.
    await page.goto('about:blank');
    await page.goto(`${page_url}#seed=%20%2B123abc&s`);
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Pick'));
    const decoded = await form_state();
    expect(decoded.seed === ' +123abc' && !decoded.more_upgrades && decoded.save_seed, `form ${JSON.stringify(decoded)}`);
    await page.evaluate(() => { location.hash = '#seed=-1&u'; });
    await page.waitForFunction(() => document.getElementById('seed').value === '-1');
    const changed = await form_state();
    expect(changed.more_upgrades && !changed.save_seed, `after hashchange ${JSON.stringify(changed)}`);
    await give_file(standard, 'zq.nes', 'picker');
    await run_again();
    expect(await page.inputValue('#share-link') === `${page_url}#seed=-1&u`, 'link of -1');
  });

  await check('racing: the spoiler stays closed until asked for, on every run', async () => {
    const shown = await run_page({ image: standard, seed: '42', more_upgrades: false, save_seed: false });
    expect(shown.ok && shown.rows.length === 37, shown.error);
    const visible = async () => ({
      details: await page.evaluate(() => document.getElementById('spoiler-details').open),
      table: await page.isVisible('#spoiler'),
      playthrough: await page.isVisible('#playthrough'),
      seed_line: await page.isVisible('#seed-line'),
      check_code: await page.isVisible('#check-code'),
    });
    let state = await visible();
    expect(!state.details && !state.table && !state.playthrough && state.seed_line && state.check_code,
      `after the run: ${JSON.stringify(state)}`);
    await page.click('#spoiler-details summary');
    state = await visible();
    expect(state.details && state.table && state.playthrough, `opened: ${JSON.stringify(state)}`);
    // The playthrough is the spoiler's, and its spheres are the table's.
    const lines = await page.$$eval('#playthrough li', (items) => items.map((li) => li.textContent));
    const table = spawnSync(options.spoiler, ['42'], { encoding: 'utf8' }).stdout;
    const printed = table.slice(table.indexOf('Playthrough:')).trim().split('\n').slice(1);
    expect(JSON.stringify(lines) === JSON.stringify(printed), `playthrough ${JSON.stringify(lines)}`);
    await run_again();
    state = await visible();
    expect(!state.details && !state.table && state.check_code, `after another run: ${JSON.stringify(state)}`);
  });

  await check('racing: an empty seed or 0 takes a random seed, never 0, not the clock', async () => {
    await page.clock.setFixedTime(1766272183 * 1000);
    const first = await run_page({ image: standard, seed: '', more_upgrades: false, save_seed: false });
    const second = await run_again();
    await page.fill('#seed', '0');
    const third = await run_again();
    const seeds = [first, second, third].map(seed_of);
    expect(new Set(seeds).size === 3 && !seeds.includes('0') && !seeds.includes('1766272183'),
      `seeds ${seeds}`);
    // Whatever the seed, the console makes the same image from it.
    const file = await download_of('#download');
    expect(same_bytes(file.bytes, run_console(standard, [seeds[2]]).bytes), 'the image differs from zidaza\'s');
    // A draw of 0 is drawn again; the seed is the 32-bit word drawn.
    await page.evaluate(() => {
      const words = [0, 0, 0xFFFFFFFF];
      crypto.getRandomValues = (array) => {
        array[0] = words.length > 0 ? words.shift() : 5;
        return array;
      };
    });
    await page.fill('#seed', '');
    const drawn = await run_again();
    expect(drawn.seed_line === 'Your seed number is: -1', `after draws of 0: ${drawn.seed_line}`);
    expect(await page.inputValue('#share-link') === `${page_url}#seed=-1`, 'link of the drawn seed');
  });

  await check('racing: the seed box says how it reads what is typed', async () => {
    await open_page();
    const box = await page.evaluate(() => {
      const input = document.getElementById('seed');
      return { type: input.type, inputmode: input.inputMode, pattern: input.getAttribute('pattern') };
    });
    // A numeric keypad has no minus sign on some phones.
    expect(box.type === 'text' && !['numeric', 'decimal', 'tel'].includes(box.inputmode) && box.pattern === null,
      `seed box ${JSON.stringify(box)}`);
    const cases = [
      { text: '42', note: '' },
      { text: '42 u', note: 'Read as 42. The rest, " u", is ignored; options are ticked below, not typed here.' },
      { text: 'abc', note: 'No digits in "abc": a random seed is taken.' },
      { text: 'u', note: 'No digits in "u": a random seed is taken. Options are ticked below, not typed here.' },
      { text: '0', note: 'Read as 0, so a random seed is taken.' },
      // A seed in the form that the seed line shows needs no note.
      { text: '-1', note: '' },
      { text: '-2147483648', note: '' },
      { text: '4294967295', note: 'Read as -1, the same seed: the console shows seeds from 2147483648 on as negative.' },
      { text: '-4294967295', note: 'Read as 1: a minus sign counts back from 4294967296.' },
      { text: '99999999999', note: 'Read as -1, as the console reads a number too large for 32 bits.' },
      { text: '', note: '' },
    ];
    for (const c of cases) {
      await page.fill('#seed', '');
      // Typed key by key, as on a phone, the minus sign included.
      await page.type('#seed', c.text);
      const note = await page.textContent('#seed-note');
      expect(note === c.note, `"${c.text}": note "${note}"`);
    }
    const live = await page.getAttribute('#seed-note', 'aria-live');
    const described = await page.getAttribute('#seed', 'aria-describedby');
    expect(live === 'polite' && described.split(' ').includes('seed-note'), 'the note is not read out');
  });

  await check('racing: on a phone every column a player needs is in view', async () => {
    await page.setViewportSize({ width: 390, height: 844 });
    try {
      const shown = await run_page({ image: standard, seed: '42', more_upgrades: true, save_seed: true });
      expect(shown.ok, shown.error);
      await page.click('#spoiler-details summary');
      const layout = await page.evaluate(() => {
        const wrap = document.querySelector('.table-wrap');
        const box = wrap.getBoundingClientRect();
        const headers = [...document.querySelectorAll('#spoiler thead th')].map((th) => {
          const r = th.getBoundingClientRect();
          return { name: th.textContent, left: r.left, right: r.right, shown: r.width > 0 };
        });
        const caption = document.getElementById('spoiler-caption').getBoundingClientRect();
        return {
          scroll: wrap.scrollWidth - wrap.clientWidth,
          left: box.left,
          right: box.right,
          headers,
          caption: { left: caption.left, right: caption.right, outside: !wrap.contains(document.getElementById('spoiler-caption')) },
          page_overflow: document.documentElement.scrollWidth - window.innerWidth,
        };
      });
      mkdirSync(options.out, { recursive: true });
      await page.screenshot({ path: path.join(options.out, 'zidaza-page-phone-spoiler.png'), fullPage: true });
      for (const name of ['Location', 'Group', 'Item', 'Kind', 'Requires', 'Sphere']) {
        const header = layout.headers.find((th) => th.name === name);
        expect(header && header.shown && header.left >= layout.left && header.right <= layout.right + 0.5
          && header.right <= 390, `${name} is out of view: ${JSON.stringify(header)} in ${layout.left}..${layout.right}`);
      }
      expect(layout.scroll <= 0, `the table scrolls by ${layout.scroll} pixels`);
      expect(layout.caption.outside && layout.caption.left >= 0 && layout.caption.right <= 390,
        `caption ${JSON.stringify(layout.caption)}`);
      expect(layout.page_overflow <= 0, `the page is ${layout.page_overflow} pixels too wide`);
    } finally {
      await page.setViewportSize({ width: 1000, height: 900 });
    }
  });

  await check('racing: the result is announced to screen readers', async () => {
    await open_page();
    const region = await page.evaluate(() => {
      const element = document.getElementById('announcement');
      return { live: element.getAttribute('aria-live'), hidden: element.closest('[hidden]') !== null };
    });
    expect(region.live === 'polite' && !region.hidden, `region ${JSON.stringify(region)}`);
    await give_file(standard, 'zq.nes', 'picker');
    await page.fill('#seed', '42');
    await page.setChecked('#more-upgrades', true);
    await page.click('#randomize');
    await page.waitForFunction(() => document.getElementById('announcement').textContent !== '');
    const said = await page.textContent('#announcement');
    expect(said === 'Your seed number is: 42. Check code 17A4A444.', `announced "${said}"`);
  });

  await check('racing: the patch download turns the image into zidaza\'s', async () => {
    const scratch = mkdtempSync(path.join(tmpdir(), 'zidaza-patch-'));
    try {
      const cases = [
        { image: standard, seed: '42', more_upgrades: false, save_seed: false, name: 'zqr.ips' },
        { image: standard, seed: '42', more_upgrades: true, save_seed: true, name: 'zqr42.ips' },
        { image: make_image(131089), seed: '-1', more_upgrades: true, save_seed: true, name: 'zqr-1.ips' },
      ];
      for (const c of cases) {
        const shown = await run_page(c);
        expect(shown.ok, shown.error);
        const patch = await download_of('#patch-download');
        expect(patch.name === c.name, `patch named ${patch.name}`);
        const args = [c.seed, ...(c.more_upgrades ? ['u'] : []), ...(c.save_seed ? ['s'] : [])];
        const expected = run_console(c.image, args);
        const { bytes } = apply_ips(c.image, patch.bytes);
        expect(same_bytes(bytes, expected.bytes), `${args}: the patched image differs from zidaza's`);
        // The same patch as zidaza-spoiler writes for that image as zq.nes.
        const dir = path.join(scratch, String(patch.name));
        mkdirSync(dir);
        writeFileSync(path.join(dir, 'zq.nes'), c.image);
        const made = spawnSync(options.spoiler, [...args, '--check-code', '--ips', 'made.ips'], { cwd: dir });
        expect(made.status === 0 && same_bytes(readFileSync(path.join(dir, 'made.ips')), patch.bytes),
          `${args}: the page's patch differs from zidaza-spoiler's`);
      }
    } finally {
      rmSync(scratch, { recursive: true, force: true });
    }
  });

  const views = [
    { width: 390, height: 844, scheme: 'light' }, { width: 390, height: 844, scheme: 'dark' },
    { width: 1280, height: 900, scheme: 'light' }, { width: 1280, height: 900, scheme: 'dark' },
  ];
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((v) => v / 255).map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const contrast = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };

  await check('racing: a pasted race line fills the form, and the run says whether its code matches, at 390 and 1280 px, light and dark', async () => {
    const code = spoiler_check_code('42', true);
    const other = spoiler_check_code('42', false);
    expect(code !== other, 'two layouts with one code');
    try {
      for (const view of views) {
        const where = `${view.width} px, ${view.scheme}`;
        await page.setViewportSize({ width: view.width, height: view.height });
        await page.emulateMedia({ colorScheme: view.scheme });
        await open_page();
        await page.setChecked('#more-upgrades', false);
        // The disabled Randomize button, before a file is picked, is readable.
        const shade = await page.evaluate(() => {
          const rgb = (colour) => colour.match(/[\d.]+/g).slice(0, 3).map(Number);
          const button = getComputedStyle(document.getElementById('randomize'));
          return { text: rgb(button.color), ground: rgb(button.backgroundColor), opacity: Number(button.opacity),
            disabled: document.getElementById('randomize').disabled };
        });
        const ratio = contrast(shade.text, shade.ground);
        expect(shade.disabled && shade.opacity === 1 && ratio >= 4.5,
          `${where}: disabled Randomize contrast ${ratio.toFixed(2)} (${JSON.stringify(shade)})`);

        await page.fill('#seed', ` zidaza 42 u, check code ${code.toLowerCase()} `);
        const form = await form_state();
        expect(form.seed === '42' && form.more_upgrades, `${where}: form ${JSON.stringify(form)}`);
        const note = await page.textContent('#seed-note');
        expect(note === `Race line read: seed 42, more upgrades ticked. Its check code ${code} is compared after the run.`,
          `${where}: note "${note}"`);
        await give_file(standard, 'zq.nes', 'picker');
        const shown = await run_again();
        expect(shown.check_code === code, `${where}: check code ${shown.check_code}, zidaza-spoiler's ${code}`);
        const said = await page.textContent('#race-check');
        expect(said === `Check code ${code} matches the race line: the same layout.`, `${where}: "${said}"`);
        // The run's lines end with the race line: after the seed line and the
        // check code, before the downloads; on a phone it fits the screen.
        const layout = await page.evaluate(() => {
          const top = (id) => document.getElementById(id).getBoundingClientRect().top;
          const race = document.getElementById('race-line').getBoundingClientRect();
          return { seed: top('seed-line'), code: top('check-code'), race: race.top, right: race.right,
            download: top('download'), overflow: document.documentElement.scrollWidth - window.innerWidth };
        });
        expect(layout.seed < layout.code && layout.code < layout.race && layout.race < layout.download,
          `${where}: order ${JSON.stringify(layout)}`);
        expect(layout.right <= view.width && layout.overflow <= 0, `${where}: layout ${JSON.stringify(layout)}`);
        expect(await page.textContent('#race-line') === `zidaza 42 u, check code ${code}`, `${where}: race line`);
        await page.screenshot({ path: path.join(options.out, `race-line-${view.width}-${view.scheme}.png`), fullPage: true });

        // A race line whose code is another layout's is said to differ.
        await page.fill('#seed', `zidaza 42 u, check code ${other}`);
        await run_again();
        const differs = await page.textContent('#race-check');
        expect(differs === `Check code ${code} does not match the race line's ${other}: not the same layout. Ask for the race line again.`,
          `${where}: "${differs}"`);
        // A seed typed after it is a seed: nothing is compared.
        await page.fill('#seed', '43');
        await run_again();
        expect(await page.isHidden('#race-check'), `${where}: a check after a typed seed`);
        // A link pasted into the box fills the form too.
        await page.fill('#seed', 'http://example.org/zidaza.html#seed=-1&u');
        const linked = await form_state();
        expect(linked.seed === '-1' && linked.more_upgrades, `${where}: form from a link ${JSON.stringify(linked)}`);
        expect(await page.textContent('#seed-note') === 'Link read: seed -1, more upgrades ticked.',
          `${where}: note "${await page.textContent('#seed-note')}"`);
      }
    } finally {
      await page.emulateMedia({ colorScheme: null });
      await page.setViewportSize({ width: 1000, height: 900 });
    }
  });

  await check('racing: a page opened from disk offers the race line and the link\'s fragment, never its path', async () => {
    await page.goto('about:blank');
    await page.goto(`${file_url}#seed=42&u&s`);
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Pick'));
    await give_file(standard, 'zq.nes', 'picker');
    const shown = await run_again();
    expect(shown.ok, shown.error);
    await page.check('#checked-1');
    const offered = await page.evaluate(() => ({
      share: document.getElementById('share-link').value,
      board: document.getElementById('tracker-link').value,
      notes: [...document.querySelectorAll('.file-note')].map((p) => !p.hidden && p.getClientRects().length > 0),
      // Every text and field value that the page shows.
      shown: document.body.innerText + [...document.querySelectorAll('input, output')].map((e) => e.value).join(' '),
    }));
    expect(offered.share === '#seed=42&u&s', `share link ${offered.share}`);
    expect(offered.board === '#seed=42&u&s&checked=1', `board link ${offered.board}`);
    expect(offered.notes.length === 2 && offered.notes.every(Boolean), `notes ${offered.notes}`);
    const folder = path.dirname(file_url.slice('file://'.length));
    expect(!offered.shown.includes('file:') && !offered.shown.includes(folder), 'the page shows its path');
    await watch_clipboard();
    await page.click('#copy-link');
    await page.click('#copy-race-line');
    const copied = await page.evaluate(() => window.copied);
    expect(JSON.stringify(copied) === JSON.stringify(['#seed=42&u&s', 'zidaza 42 u, check code 17A4A444']),
      `copied ${JSON.stringify(copied)}`);
    // Opened over a server, the page shows no note.
    await open_page();
    expect(await page.evaluate(() => [...document.querySelectorAll('.file-note')].every((p) => p.hidden)),
      'a note on a page that a server gave');
  });
}
