// The tracker, checked in Chromium by page_test.mjs, which hands in its
// browser page and helpers. Its answers are checked against sources written
// apart from the page: the reachable sets of the literal requirement test
// (in the pinned JSON that the build writes), and zidaza-spoiler's
// requirement texts, groups, items and playthrough.
import { spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';

export async function tracker_checks(h) {
  const { page, page_url, check, expect, open_page, give_file, run_page, make_image, options, pinned } = h;
  const standard = make_image(131088);

  // zidaza-spoiler's rows for a seed, by column name, and its playthrough.
  function spoiler_of(seed) {
    const csv = spawnSync(options.spoiler, [seed, '--csv'], { encoding: 'utf8' }).stdout.trimEnd().split('\n');
    const names = csv[0].split(',');
    const rows = csv.slice(1).map((line) => Object.fromEntries(line.split(',').map((cell, i) => [names[i], cell])));
    const table = spawnSync(options.spoiler, [seed], { encoding: 'utf8' }).stdout;
    const playthrough = table.slice(table.indexOf('Playthrough:')).trim().split('\n').slice(1);
    return { rows, playthrough };
  }

  // The key items of a playthrough line, "Sphere 2 (16 locations): 1 at 10;
  // 7 at 29, 33", in the order given.
  function finds_of(lines) {
    const finds = [];
    for (const line of lines) {
      const match = /^Sphere (\d+) \(\d+ locations?\): (.*)$/.exec(line);
      if (!match || match[2] === 'no new key item') {
        continue;
      }
      for (const part of match[2].split('; ')) {
        const [item, where] = part.split(' at ');
        finds.push({ sphere: Number(match[1]), item: Number(item), locations: where.split(', ').map(Number) });
      }
    }
    return finds;
  }

  const places = (locations) => (locations.length === 1 ? 'location ' : 'locations ') + locations.join(', ');

  // What the tracker shows for each location.
  const board = () => page.evaluate(() => [...document.querySelectorAll('#tracker-groups li.loc')].map((li) => {
    // The text as it is seen: without what only a screen reader reads.
    const seen = (element) => {
      const copy = element.cloneNode(true);
      copy.querySelectorAll('.visually-hidden').forEach((hidden) => hidden.remove());
      return copy.textContent;
    };
    const needs = li.querySelector('.needs');
    const state = li.querySelector('.state');
    return {
      index: Number(li.dataset.index),
      state: li.dataset.state,
      word: seen(state),
      heard: state.textContent,
      symbol_hidden: state.querySelector('.symbol')?.getAttribute('aria-hidden') === 'true',
      colour: getComputedStyle(state).color,
      needs: needs ? seen(needs) : null,
      held_marked: needs ? [...needs.querySelectorAll('.have')].map((have) => have.firstChild.textContent) : [],
      group: li.closest('section').querySelector('h3').textContent,
      checked: document.getElementById(`checked-${li.dataset.index}`).checked,
      label: document.querySelector(`label[for="checked-${li.dataset.index}"]`).textContent,
    };
  }));

  async function hold(codes) {
    for (const code of pinned.key_items) {
      await page.setChecked(`#held-${code}`, codes.includes(code));
    }
  }

  const summary = () => page.textContent('#tracker-summary');
  const expected_summary = (checked, reachable) => {
    const open = reachable.filter((loc) => !checked.includes(loc)).length;
    return `${checked.length} of 37 locations checked, ${open} reachable and unchecked, ${37 - reachable.length} not yet reachable.`;
  };

  async function fresh_page(fragment = '') {
    await page.goto('about:blank');
    await open_page();
    await page.evaluate(() => localStorage.clear());
    await page.goto('about:blank');
    await open_page(fragment);
  }

  await check('tracker: each of the 16 held sets shows the reachable set, and the spoiler\'s needs', async () => {
    await fresh_page();
    const { rows } = spoiler_of('42');
    const lines = [];
    for (let mask = 0; mask < 16; ++mask) {
      const held = pinned.key_items.filter((_, k) => (mask >> k) & 1);
      await hold(held);
      const shown = await board();
      const reachable = pinned.reachable[mask];
      expect(shown.length === 37, `${shown.length} locations shown`);
      const wrong = [];
      for (const loc of shown) {
        const row = rows[loc.index];
        const should = reachable.includes(loc.index);
        const needs_ok = should
          ? loc.word === '● reachable' && loc.needs === null
          : loc.word === `✕ needs ${row.requires}` && loc.needs === row.requires;
        const marked = row.requires.split(' ').filter((word) => held.map(String).includes(word));
        if (loc.state !== (should ? 'reachable' : 'blocked') || !needs_ok || !loc.symbol_hidden
          || JSON.stringify(loc.held_marked) !== JSON.stringify(should ? [] : marked)
          || loc.group !== `Group ${row.group}`) {
          wrong.push(JSON.stringify({ ...loc, requires: row.requires, should }));
        }
      }
      expect(wrong.length === 0, `held {${held}}: ${wrong.join('\n')}`);
      expect(await summary() === expected_summary([], reachable), `held {${held}}: summary "${await summary()}"`);
      lines.push(`held {${held.join(',')}}: ${reachable.length} reachable, as reachable_with says`);
    }
    console.log(lines.map((line) => `# ${line}`).join('\n'));
    // A colour tells the states apart, and never alone: each has its word.
    const shown = await board();
    expect(new Set(shown.map((loc) => loc.colour)).size === 1, 'with every key item all locations look alike');
    await hold([]);
    const colours = new Set((await board()).map((loc) => loc.colour));
    expect(colours.size === 2, `colours ${[...colours]}`);
  });

  await check('tracker: checked locations, the summary and the keyboard', async () => {
    await fresh_page();
    const live = await page.getAttribute('#tracker-summary', 'aria-live');
    expect(live === 'polite', `summary aria-live ${live}`);
    await page.focus('#held-0');
    await page.keyboard.press('Space');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Space');
    const held = await page.evaluate(() => [0, 1, 7, 9].filter((code) => document.getElementById(`held-${code}`).checked));
    expect(JSON.stringify(held) === '[0,7]', `held by keyboard: ${held}`);
    for (const index of [1, 2, 9]) {
      await page.focus(`#checked-${index}`);
      await page.keyboard.press('Space');
    }
    const shown = await board();
    expect(JSON.stringify(shown.filter((loc) => loc.checked).map((loc) => loc.index)) === '[1,2,9]', 'checked by keyboard');
    expect(shown[13].label === 'Location 13 checked', `label "${shown[13].label}"`);
    const mask = 0b101;
    expect(await summary() === expected_summary([1, 2, 9], pinned.reachable[mask]), `summary "${await summary()}"`);
  });

  await check('tracker: the board in the link and in localStorage, and Reset', async () => {
    // What the table does not have (code 5, location 37) is dropped.
    await fresh_page('#held=0.5.7&checked=1.2.9.37');
    const restored = await board();
    const held = await page.evaluate(() => [0, 1, 7, 9].filter((code) => document.getElementById(`held-${code}`).checked));
    expect(JSON.stringify(held) === '[0,7]', `held from the link: ${held}`);
    expect(JSON.stringify(restored.filter((loc) => loc.checked).map((loc) => loc.index)) === '[1,2,9]', 'checked from the link');
    expect(await page.evaluate(() => location.hash) === '#held=0.5.7&checked=1.2.9.37', 'the link was rewritten before a change');
    await page.setChecked('#held-1', true);
    await page.setChecked('#checked-13', true);
    const hash = await page.evaluate(() => location.hash);
    expect(hash === '#held=0.1.7&checked=1.2.9.13', `fragment ${hash}`);
    expect(await page.inputValue('#tracker-link') === `${page_url}${hash}`, 'the board link is not the page\'s');
    // A reload without the fragment keeps the board.
    await page.goto('about:blank');
    await open_page();
    const reloaded = await board();
    expect(JSON.stringify(reloaded.filter((loc) => loc.checked).map((loc) => loc.index)) === '[1,2,9,13]',
      'checked after a reload');
    expect(await page.isChecked('#held-1'), 'held after a reload');
    await page.click('#tracker-reset');
    await page.click('#reset-confirm');
    const reset = await board();
    expect(reset.every((loc) => !loc.checked) && !(await page.isChecked('#held-0')), 'Reset left something');
    expect(await page.evaluate(() => location.hash) === '', 'Reset left the fragment');
    await page.goto('about:blank');
    await open_page();
    expect((await board()).every((loc) => !loc.checked), 'Reset was not kept');
    expect(await summary() === expected_summary([], pinned.reachable[0]), `summary "${await summary()}"`);
  });

  const ticked = async () => ({
    held: await page.evaluate(() => [0, 1, 7, 9].filter((code) => document.getElementById(`held-${code}`).checked)),
    checked: (await board()).filter((loc) => loc.checked).map((loc) => loc.index),
  });
  const numbers = (from, to) => Array.from({ length: to - from }, (_, i) => from + i);

  await check('tracker: the board and the options an earlier page kept as JSON come back, and are kept anew', async () => {
    await fresh_page();
    // As the earlier page wrote them: JSON.stringify of its board, the held
    // and checked sets in the order ticked and the run as the seed's text
    // with "u", and of its options.
    await page.evaluate(() => {
      localStorage.setItem('zidaza-board', JSON.stringify({ held: [7, 0], checked: [9, 1, 2], hints: ['n', 'k9'], run: '42u' }));
      localStorage.setItem('zidaza-options', JSON.stringify({ moreUpgrades: true, saveSeed: true }));
    });
    const expected_link = `${page_url}#seed=42&u&held=0.7&checked=1.2.9&hints=n.k9`;
    for (const visit of ['first', 'second']) {
      await page.goto('about:blank');
      await open_page();
      const shown = await ticked();
      expect(JSON.stringify(shown.held) === '[0,7]', `${visit} visit: held ${shown.held}`);
      expect(JSON.stringify(shown.checked) === '[1,2,9]', `${visit} visit: checked ${shown.checked}`);
      expect(await page.isChecked('#more-upgrades') && await page.isChecked('#save-seed'),
        `${visit} visit: the options were lost`);
      expect(await page.textContent('#hints-taken') === 'Hints taken: 2.', `${visit} visit: ${await page.textContent('#hints-taken')}`);
      expect(await page.inputValue('#tracker-link') === expected_link, `${visit} visit: board link ${await page.inputValue('#tracker-link')}`);
      const kept = await page.evaluate(() => [localStorage.getItem('zidaza-board'), localStorage.getItem('zidaza-options')]);
      expect(kept[0] === 'seed=42&u&held=0.7&checked=1.2.9&hints=n.k9' && kept[1] === 'u&s',
        `${visit} visit: kept ${JSON.stringify(kept)}`);
    }
    await page.evaluate(() => localStorage.clear());
  });

  await check('tracker: a board link given to the open page counts and links only the locations that exist', async () => {
    await fresh_page();
    // Locations 0 to 59 and key items 0, 5 and 77: only 0 to 36 and key
    // item 0 exist.
    await page.evaluate((fragment) => { location.hash = fragment; },
      `#held=0.5.77&checked=${numbers(0, 60).join('.')}`);
    await page.waitForFunction(() => document.getElementById('checked-36').checked);
    const all = numbers(0, 37);
    const shown = await ticked();
    expect(JSON.stringify(shown.held) === '[0]', `held ${shown.held}`);
    expect(JSON.stringify(shown.checked) === JSON.stringify(all), `checked ${shown.checked}`);
    expect(await summary() === expected_summary(all, pinned.reachable[0b1]), `summary "${await summary()}"`);
    const link = await page.inputValue('#tracker-link');
    expect(link === `${page_url}#held=0&checked=${all.join('.')}`, `board link ${link}`);
    // A change writes the board as it is shown into the address.
    await page.setChecked('#checked-36', false);
    const hash = await page.evaluate(() => location.hash);
    expect(hash === `#held=0&checked=${numbers(0, 36).join('.')}`, `address after a change ${hash}`);
    expect(await summary() === expected_summary(numbers(0, 36), pinned.reachable[0b1]), `summary "${await summary()}"`);
  });

  await check('tracker: a board link of numbers beyond any range leaves no tick for the next visit', async () => {
    // Numbers too long for any integer, and ones that wrap around 2^32 to a
    // key item or a location, name nothing; location 5 is the one real entry.
    const huge = '9'.repeat(400);
    await fresh_page(`#held=${huge}.4294967296.4294967303&checked=${huge}.4294967296.5&hints=n`);
    let shown = await ticked();
    expect(shown.held.length === 0 && JSON.stringify(shown.checked) === '[5]', `from the link ${JSON.stringify(shown)}`);
    await page.goto('about:blank');
    await open_page();
    shown = await ticked();
    expect(shown.held.length === 0 && JSON.stringify(shown.checked) === '[5]', `next visit ${JSON.stringify(shown)}`);
    expect(await summary() === expected_summary([5], pinned.reachable[0]), `summary "${await summary()}"`);
    expect(await page.inputValue('#tracker-link') === `${page_url}#checked=5&hints=n`,
      `board link ${await page.inputValue('#tracker-link')}`);
  });

  await check('tracker: hints for a run, one at a time, counted and kept', async () => {
    await fresh_page();
    expect(await page.isVisible('#hints-none') && !(await page.isVisible('#hint-next')), 'hints without a run');
    const shown = await run_page({ image: standard, seed: '42', more_upgrades: false, save_seed: false });
    expect(shown.ok, shown.error);
    const { rows, playthrough } = spoiler_of('42');
    const finds = finds_of(playthrough);
    const next = finds.map((f) => `Next key item: ${f.item}, at ${places(f.locations)} (sphere ${f.sphere}).`);
    expect(await page.textContent('#hints-taken') === 'Hints taken: 0.', 'hints taken before any');
    const taken = [];
    for (const text of next) {
      await page.click('#hint-next');
      taken.push(text);
      const list = await page.$$eval('#hint-list li', (items) => items.map((li) => li.textContent));
      expect(JSON.stringify(list) === JSON.stringify(taken), `hints ${JSON.stringify(list)}, want ${JSON.stringify(taken)}`);
    }
    expect(await page.isDisabled('#hint-next'), 'a next hint beyond the last key item');
    expect(await page.textContent('#hint-next') === 'No next key item: the rest are named below',
      `the button says "${await page.textContent('#hint-next')}"`);
    await page.selectOption('#hint-item', '7');
    await page.click('#hint-where');
    // Where it lies is told once.
    expect(await page.isDisabled('#hint-where') && await page.textContent('#hint-where') === 'Key item 7: told below',
      `the where button says "${await page.textContent('#hint-where')}"`);
    const sevens = rows.filter((row) => row.item === '7').map((row) => Number(row.index));
    taken.push(`Key item 7 lies at ${places(sevens)}.`);
    const list = await page.$$eval('#hint-list li', (items) => items.map((li) => li.textContent));
    expect(JSON.stringify(list) === JSON.stringify(taken), `hints ${JSON.stringify(list)}`);
    expect(await page.textContent('#hints-taken') === `Hints taken: ${taken.length}.`, 'hint count');
    // Nothing else of the layout is shown.
    expect(!(await page.evaluate(() => document.getElementById('spoiler-details').open)) && !(await page.isVisible('#spoiler')),
      'the spoiler opened');
    const hash = await page.evaluate(() => location.hash);
    expect(hash === `#seed=42&hints=${finds.map((f) => `n${f.item}`).join('.')}.k7`, `fragment ${hash}`);

    // The link restores the count at once, and the hints with the run.
    const link = await page.inputValue('#tracker-link');
    await page.goto('about:blank');
    await page.goto(link);
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Pick'));
    expect(await page.textContent('#hints-taken') === `Hints taken: ${taken.length}.`, 'count from the link');
    await give_file(standard, 'zq.nes', 'picker');
    await page.click('#randomize');
    await page.waitForSelector('#hint-list li');
    const again = await page.$$eval('#hint-list li', (items) => items.map((li) => li.textContent));
    expect(JSON.stringify(again) === JSON.stringify(taken), `hints after the link ${JSON.stringify(again)}`);
    // Another seed is another layout: its hints start again.
    await page.fill('#seed', '43');
    await page.click('#randomize');
    await page.waitForFunction(() => document.getElementById('hints-taken').textContent === 'Hints taken: 0.');
    expect(await page.$$eval('#hint-list li', (items) => items.length) === 0, 'hints of another seed kept');
  });

  await check('tracker: the next visit restores the run kept in storage, its board and its hints', async () => {
    await fresh_page();
    const shown = await run_page({ image: standard, seed: '42', more_upgrades: true, save_seed: false });
    expect(shown.ok, shown.error);
    await hold([9]);
    for (const index of [1, 2]) {
      await page.setChecked(`#checked-${index}`, true);
    }
    await page.click('#hint-next');
    await page.selectOption('#hint-item', '7');
    await page.click('#hint-where');
    const taken = await page.$$eval('#hint-list li', (items) => items.map((li) => li.textContent));
    expect(taken.length === 2, `hints ${JSON.stringify(taken)}`);
    // A new visit, without a link: the board of the run is back, with the
    // run in its link.
    await page.goto('about:blank');
    await open_page();
    const back = await ticked();
    expect(JSON.stringify(back) === JSON.stringify({ held: [9], checked: [1, 2] }), `board ${JSON.stringify(back)}`);
    expect(await page.textContent('#hints-taken') === 'Hints taken: 2.', await page.textContent('#hints-taken'));
    const link = await page.inputValue('#tracker-link');
    expect(link === `${page_url}#seed=42&u&held=9&checked=1.2&hints=n0.k7`, `board link ${link}`);
    // Made again, the run has its hints back.
    await give_file(standard, 'zq.nes', 'picker');
    await page.fill('#seed', '42');
    await page.setChecked('#more-upgrades', true);
    await page.click('#randomize');
    await page.waitForSelector('#hint-list li');
    const again = await page.$$eval('#hint-list li', (items) => items.map((li) => li.textContent));
    expect(JSON.stringify(again) === JSON.stringify(taken), `hints after the visit ${JSON.stringify(again)}`);
    expect(await page.isChecked('#held-9') && await page.isChecked('#checked-2'), 'the board after the run');
  });

  await check('tracker: in the dark form a blocked location has a colour of its own, readable on the dark ground', async () => {
    await fresh_page();
    await hold([]);
    // The contrast of two colours as WCAG 2 defines it.
    const colours = () => page.evaluate(() => {
      const rgb = (colour) => colour.match(/\d+/g).slice(0, 3).map(Number);
      return {
        blocked: rgb(getComputedStyle(document.querySelector('#tracker li.blocked .state')).color),
        reachable: rgb(getComputedStyle(document.querySelector('#tracker li.reachable .state')).color),
        ground: rgb(getComputedStyle(document.body).backgroundColor),
      };
    });
    const luminance = (rgb) => {
      const [r, g, b] = rgb.map((v) => v / 255).map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const contrast = (a, b) => {
      const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
      return (hi + 0.05) / (lo + 0.05);
    };
    const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
    try {
      await page.emulateMedia({ colorScheme: 'light' });
      const light = await colours();
      await page.emulateMedia({ colorScheme: 'dark' });
      const dark = await colours();
      expect(luminance(dark.ground) < luminance(light.ground), `no dark form: ${JSON.stringify(dark)}`);
      expect(!same(dark.blocked, dark.reachable), `dark: blocked and reachable alike ${JSON.stringify(dark)}`);
      expect(!same(dark.blocked, light.blocked), `dark blocked is the light form's ${dark.blocked}`);
      for (const [form, shown] of [['light', light], ['dark', dark]]) {
        for (const state of ['blocked', 'reachable']) {
          const ratio = contrast(shown[state], shown.ground);
          expect(ratio >= 4.5, `${form} form, ${state}: contrast ${ratio.toFixed(2)} on ${shown.ground}`);
        }
      }
    } finally {
      await page.emulateMedia({ colorScheme: null });
    }
  });

  await check('tracker: the last options are ticked again, unless a link gives its own', async () => {
    await fresh_page();
    await page.setChecked('#more-upgrades', true);
    await page.setChecked('#save-seed', false);
    await page.goto('about:blank');
    await open_page();
    expect(await page.isChecked('#more-upgrades') && !(await page.isChecked('#save-seed')), 'options not remembered');
    await page.goto('about:blank');
    await open_page('#seed=5&s');
    expect(!(await page.isChecked('#more-upgrades')) && await page.isChecked('#save-seed'), 'the link\'s options lost');
  });

  // The contrast of two colours as WCAG 2 defines it.
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((v) => v / 255).map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const contrast = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  // An element's text colour, and the colour behind it: its own background,
  // or the first ancestor's that is not transparent.
  const colours_of = (selector) => page.evaluate((sel) => {
    const rgba = (colour) => colour.match(/[\d.]+/g).map(Number);
    const element = document.querySelector(sel);
    let ground = element;
    while (ground && rgba(getComputedStyle(ground).backgroundColor)[3] === 0) {
      ground = ground.parentElement;
    }
    return { text: rgba(getComputedStyle(element).color).slice(0, 3),
      ground: rgba(getComputedStyle(ground || document.body).backgroundColor).slice(0, 3),
      opacity: Number(getComputedStyle(element).opacity) };
  }, selector);
  const views = [
    { width: 390, height: 844, scheme: 'light' }, { width: 390, height: 844, scheme: 'dark' },
    { width: 1280, height: 900, scheme: 'light' }, { width: 1280, height: 900, scheme: 'dark' },
  ];
  const hint_texts = () => page.$$eval('#hint-list li', (items) => items.map((li) => li.textContent));

  await check('tracker: hints read the board, Reset asks and keeps them counted, at 390 and 1280 px, light and dark', async () => {
    const { rows, playthrough } = spoiler_of('42');
    const finds = finds_of(playthrough);
    const copies = (item) => rows.filter((row) => row.item === String(item)).map((row) => Number(row.index));
    try {
      for (const view of views) {
        const where = `${view.width} px, ${view.scheme}`;
        await page.setViewportSize({ width: view.width, height: view.height });
        await page.emulateMedia({ colorScheme: view.scheme });
        await fresh_page();
        const shown = await run_page({ image: standard, seed: '42', more_upgrades: false, save_seed: false });
        expect(shown.ok, shown.error);
        // The first three key items of the playthrough are held, and their
        // places checked: the first press names the fourth.
        const [first, second, third, fourth] = finds;
        await hold([first.item, second.item, third.item]);
        for (const find of [first, second, third]) {
          await page.setChecked(`#checked-${find.locations[0]}`, true);
        }
        await page.click('#hint-next');
        const named = `Next key item: ${fourth.item}, at ${places(fourth.locations)} (sphere ${fourth.sphere}).`;
        expect(JSON.stringify(await hint_texts()) === JSON.stringify([named]), `${where}: hints ${JSON.stringify(await hint_texts())}`);
        expect(await page.isDisabled('#hint-next')
          && await page.textContent('#hint-next') === 'No next key item: the rest are named below',
        `${where}: next button "${await page.textContent('#hint-next')}"`);
        // Where a held key item lies is not offered; one not held is, once.
        await page.selectOption('#hint-item', String(first.item));
        expect(await page.isDisabled('#hint-where')
          && await page.textContent('#hint-where') === `You hold key item ${first.item}`,
        `${where}: where button "${await page.textContent('#hint-where')}"`);
        await page.selectOption('#hint-item', String(fourth.item));
        await page.click('#hint-where');
        const told = `Key item ${fourth.item} lies at ${places(copies(fourth.item))}.`;
        expect(JSON.stringify(await hint_texts()) === JSON.stringify([named, told]), `${where}: hints ${JSON.stringify(await hint_texts())}`);
        expect(await page.textContent('#hints-taken') === 'Hints taken: 2.', `${where}: ${await page.textContent('#hints-taken')}`);
        // A disabled button stays readable.
        for (const selector of ['#hint-next', '#hint-where']) {
          const c = await colours_of(selector);
          const ratio = contrast(c.text, c.ground);
          expect(ratio >= 4.5 && c.opacity === 1, `${where}: disabled ${selector} contrast ${ratio.toFixed(2)}, opacity ${c.opacity}`);
        }
        // The Hints panel stands apart from the last row of locations.
        const gap = await page.evaluate(() => {
          const rows = [...document.querySelectorAll('#tracker-groups li.loc')];
          const last = Math.max(...rows.map((li) => li.getBoundingClientRect().bottom));
          return document.getElementById('hints-panel').getBoundingClientRect().top - last;
        });
        expect(gap >= 12, `${where}: the Hints panel is ${gap} px below the last row`);

        // Reset asks first, and can be declined.
        await page.click('#tracker-reset');
        const dialog = await page.evaluate(() => {
          const element = document.getElementById('reset-dialog');
          const box = element.getBoundingClientRect();
          return { open: element.open, text: element.textContent.replace(/\s+/g, ' ').trim(),
            left: box.left, right: box.right, overflow: document.documentElement.scrollWidth - window.innerWidth };
        });
        expect(dialog.open && dialog.text.includes('The 2 hints taken stay counted.')
          && dialog.text.includes('clears the key items held and the locations checked'), `${where}: dialog ${JSON.stringify(dialog)}`);
        expect(dialog.left >= 0 && dialog.right <= view.width && dialog.overflow <= 0, `${where}: dialog at ${dialog.left}..${dialog.right}`);
        mkdirSync(options.out, { recursive: true });
        await page.screenshot({ path: path.join(options.out, `reset-${view.width}-${view.scheme}.png`) });
        await page.click('#reset-cancel');
        expect((await ticked()).held.length === 3, `${where}: declined, the board was still reset`);
        await page.click('#tracker-reset');
        await page.click('#reset-confirm');
        const after = await ticked();
        expect(after.held.length === 0 && after.checked.length === 0, `${where}: after Reset ${JSON.stringify(after)}`);
        expect(await page.textContent('#hints-taken') === 'Hints taken: 2.'
          && JSON.stringify(await hint_texts()) === JSON.stringify([named, told]), `${where}: the hints after Reset`);
        // With nothing held, the next key item is the first not yet named.
        expect(await page.isEnabled('#hint-next') && await page.textContent('#hint-next') === 'Next key item',
          `${where}: next button after Reset "${await page.textContent('#hint-next')}"`);
        await page.click('#hint-next');
        const texts = await hint_texts();
        expect(texts.length === 3 && texts[2] === `Next key item: ${first.item}, at ${places(first.locations)} (sphere ${first.sphere}).`,
          `${where}: hints ${JSON.stringify(texts)}`);
        // The count is the run's: a reload keeps it.
        await page.goto('about:blank');
        await open_page();
        expect(await page.textContent('#hints-taken') === 'Hints taken: 3.', `${where}: after a reload ${await page.textContent('#hints-taken')}`);
      }
    } finally {
      await page.emulateMedia({ colorScheme: null });
      await page.setViewportSize({ width: 1000, height: 900 });
      await page.evaluate(() => localStorage.clear());
    }
  });

  await check('tracker: on a desk, on a phone and in the dark form', async () => {
    mkdirSync(options.out, { recursive: true });
    const widths = [{ width: 1280, height: 900, name: 'tracker-1280.png' }, { width: 390, height: 844, name: 'tracker-390.png' }];
    try {
      for (const view of widths) {
        await page.setViewportSize({ width: view.width, height: view.height });
        await fresh_page();
        const shown = await run_page({ image: standard, seed: '42', more_upgrades: false, save_seed: false });
        expect(shown.ok, shown.error);
        await hold([9]);
        for (const index of [1, 2, 9]) {
          await page.setChecked(`#checked-${index}`, true);
        }
        await page.click('#hint-next');
        const layout = await page.evaluate(() => ({
          overflow: document.documentElement.scrollWidth - window.innerWidth,
          outside: [...document.querySelectorAll('#tracker li.loc .state, #tracker button, #tracker input')]
            .filter((element) => element.getBoundingClientRect().right > window.innerWidth + 0.5).length,
        }));
        expect(layout.overflow <= 0 && layout.outside === 0, `${view.width} px: ${JSON.stringify(layout)}`);
        await page.locator('#tracker').screenshot({ path: path.join(options.out, view.name) });
      }
      await page.emulateMedia({ colorScheme: 'dark' });
      const dark = await page.evaluate(() => {
        const shade = (colour) => colour.match(/\d+/g).slice(0, 3).map(Number).reduce((a, b) => a + b, 0);
        const reachable = document.querySelector('#tracker li.reachable .state');
        return { background: shade(getComputedStyle(document.body).backgroundColor),
          text: shade(getComputedStyle(reachable).color) };
      });
      expect(dark.background < 150 && dark.text > dark.background + 200, `dark form ${JSON.stringify(dark)}`);
      await page.locator('#tracker').screenshot({ path: path.join(options.out, 'tracker-390-dark.png') });
    } finally {
      await page.emulateMedia({ colorScheme: null });
      await page.setViewportSize({ width: 1000, height: 900 });
      await page.evaluate(() => localStorage.clear());
    }
  });
}
