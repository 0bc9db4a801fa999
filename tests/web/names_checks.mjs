// The names a player brings, checked in Chromium by page_test.mjs: a names
// file made from zidaza-spoiler --names-template, picked once, shown in the
// tracker, the hints and the spoiler as text (never as markup), kept after
// a reload and forgotten on request; a file that is no names file refused
// with the reason. What the hints must say is worked out from
// zidaza-spoiler's CSV and playthrough, not from the page.
import { spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';

export async function names_checks(h) {
  const { page, check, expect, open_page, run_page, make_image, options } = h;
  const standard = make_image(131088);

  const template_text = spawnSync(options.spoiler, ['--names-template'], { encoding: 'utf8' }).stdout;

  // Names that look like markup: the page must show them as the text they are.
  const names = JSON.parse(template_text);
  names.items['7'] = { name: 'Widget<script>x</script>', note: '' };
  names.locations['26'] = { name: '<b>Spot</b> & "n"', note: '<img src=x onerror=alert(1)>' };
  names.groups['3'] = { name: 'East', note: 'far side' };
  const names_text = JSON.stringify(names, null, 2);

  const label = (name, word, number) => (name === word ? word : `${name} (${number})`);
  const location_label = (index) => label(names.locations[String(index)].name, `Location ${index}`, index);
  const item_label = (code) => label(names.items[String(code)].name, `Key item ${code}`, code);

  async function fresh_page() {
    await page.goto('about:blank');
    await open_page();
    await page.evaluate(() => localStorage.clear());
    await page.goto('about:blank');
    await open_page();
  }

  async function pick_names(text, file_name = 'names.json') {
    await page.evaluate(() => { document.getElementById('names-status').textContent = ''; });
    await page.setInputFiles('#names-file', {
      name: file_name, mimeType: 'application/json', buffer: Buffer.from(text),
    });
    await page.waitForFunction(() => document.getElementById('names-status').textContent !== '');
    return page.textContent('#names-status');
  }

  // What the tracker shows as its labels, without what only a screen reader
  // reads, and whether any markup came from the names.
  const shown_labels = () => page.evaluate(() => {
    const seen = (element) => {
      const copy = element.cloneNode(true);
      copy.querySelectorAll('.visually-hidden').forEach((hidden) => hidden.remove());
      return copy.textContent;
    };
    const tracker = document.getElementById('tracker');
    return {
      location26: seen(document.querySelector('label[for="checked-26"]')),
      location25: seen(document.querySelector('label[for="checked-25"]')),
      group3: document.getElementById('group-3').textContent,
      held7: seen(document.querySelector('#held-7').closest('label')),
      held0: seen(document.querySelector('#held-0').closest('label')),
      choice7: document.querySelector('#hint-item option[value="7"]').textContent,
      markup: tracker.querySelectorAll('b, img, script, i').length,
      kept: localStorage.getItem('zidaza-names') !== null,
      forget: !document.getElementById('names-forget').hidden,
    };
  });

  const named_labels = {
    location26: '<b>Spot</b> & "n" (26) <img src=x onerror=alert(1)>',
    location25: 'Location 25',
    group3: 'East (3) far side',
    held7: 'Widget<script>x</script> (7)',
    held0: 'Key item 0',
    choice7: 'Widget<script>x</script> (7)',
  };
  const plain_labels = {
    location26: 'Location 26',
    location25: 'Location 25',
    group3: 'Group 3',
    held7: '7',
    held0: '0',
    choice7: 'Key item 7',
  };
  function expect_labels(shown, expected, what) {
    for (const [key, text] of Object.entries(expected)) {
      expect(shown[key] === text, `${what}: ${key} shows "${shown[key]}", want "${text}"`);
    }
    expect(shown.markup === 0, `${what}: ${shown.markup} elements made from the names`);
  }

  // zidaza-spoiler's layout of seed 42: each location's item, and the key
  // items in playthrough order with where they lie.
  const csv = spawnSync(options.spoiler, ['42', '--csv'], { encoding: 'utf8' }).stdout.trimEnd().split('\n');
  const items = csv.slice(1).map((line) => Number(line.split(',')[3]));
  const table = spawnSync(options.spoiler, ['42'], { encoding: 'utf8' }).stdout;
  const finds = [];
  for (const line of table.slice(table.indexOf('Playthrough:')).trim().split('\n').slice(1)) {
    const match = /^Sphere (\d+) \(\d+ locations?\): (.*)$/.exec(line);
    if (match && match[2] !== 'no new key item') {
      for (const part of match[2].split('; ')) {
        const [item, where] = part.split(' at ');
        finds.push({ sphere: Number(match[1]), item: Number(item), locations: where.split(', ').map(Number) });
      }
    }
  }

  await check('names: a names file picked once names the tracker, the hints and the spoiler, as text', async () => {
    await fresh_page();
    expect_labels(await shown_labels(), plain_labels, 'before any names');
    const status = await pick_names(names_text);
    expect(status.startsWith('Names taken from names.json'), `status "${status}"`);
    const shown = await shown_labels();
    expect_labels(shown, named_labels, 'after the pick');
    expect(shown.kept && shown.forget, `kept ${shown.kept}, forget offered ${shown.forget}`);

    const result = await run_page({ image: standard, seed: '42', more_upgrades: false, save_seed: false });
    expect(result.ok, result.error);
    await page.click('#hint-next');
    await page.selectOption('#hint-item', '7');
    await page.click('#hint-where');
    const hints = await page.$$eval('#hint-list li', (list) => list.map((li) => li.textContent));
    const first = finds[0];
    const sevens = items.flatMap((item, index) => (item === 7 ? [index] : []));
    const want = [
      `Next key item: ${item_label(first.item)}, at ${first.locations.map(location_label).join(', ')} (sphere ${first.sphere}).`,
      `${item_label(7)} lies at ${sevens.map(location_label).join(', ')}.`,
    ];
    expect(JSON.stringify(hints) === JSON.stringify(want), `hints ${JSON.stringify(hints)}, want ${JSON.stringify(want)}`);

    // The spoiler's rows have the names beside the numbers.
    const spoiler = await page.evaluate(() => {
      const head = [...document.querySelectorAll('#spoiler thead th')].map((th) => th.textContent);
      const rows = [...document.querySelectorAll('#spoiler tbody tr')].map((tr) =>
        [...tr.querySelectorAll('td')].map((td) => td.textContent));
      return { head, rows, markup: document.querySelectorAll('#spoiler b, #spoiler img, #spoiler script').length };
    });
    const at = (name) => spoiler.head.indexOf(name);
    expect(at('Location name') > at('Location') && at('Item name') > 0 && at('Group name') > 0,
      `headings ${JSON.stringify(spoiler.head)}`);
    expect(spoiler.rows.length === 37, `${spoiler.rows.length} rows`);
    const row26 = spoiler.rows[26];
    expect(row26[at('Location')] === '26' && row26[at('Location name')] === '<b>Spot</b> & "n"'
      && row26[at('Group name')] === 'East' && spoiler.markup === 0, `row 26 ${JSON.stringify(row26)}`);
    for (const index of sevens) {
      expect(spoiler.rows[index][at('Item name')] === 'Widget<script>x</script>', `row ${index}: ${spoiler.rows[index]}`);
    }
  });

  await check('names: kept after a reload, at 1280 and 390 pixels, light and dark, then forgotten', async () => {
    mkdirSync(options.out, { recursive: true });
    try {
      for (const view of [{ width: 1280, height: 900 }, { width: 390, height: 844 }]) {
        for (const scheme of ['light', 'dark']) {
          const what = `${view.width} px, ${scheme}`;
          await page.setViewportSize(view);
          await page.emulateMedia({ colorScheme: scheme });
          await page.goto('about:blank');
          await open_page();
          await page.waitForFunction(() => document.getElementById('names-status').textContent !== '');
          const status = await page.textContent('#names-status');
          expect(status === 'Your names are shown, as kept from an earlier visit.', `${what}: status "${status}"`);
          expect_labels(await shown_labels(), named_labels, what);
          const layout = await page.evaluate(() => {
            const label = document.querySelector('label[for="checked-26"]');
            const box = label.getBoundingClientRect();
            return {
              overflow: document.documentElement.scrollWidth - window.innerWidth,
              inside: box.left >= 0 && box.right <= window.innerWidth + 0.5,
              colour: getComputedStyle(label).color,
              ground: getComputedStyle(document.body).backgroundColor,
            };
          });
          expect(layout.overflow <= 0 && layout.inside, `${what}: ${JSON.stringify(layout)}`);
          expect(layout.colour !== layout.ground, `${what}: the label is the ground's colour`);
        }
      }
      await page.emulateMedia({ colorScheme: 'light' });
      await page.setViewportSize({ width: 1280, height: 900 });
      // The panel starts closed; its forget button shows once it is opened.
      await page.locator('#names-panel summary').click();
      await page.click('#names-forget');
      const status = await page.textContent('#names-status');
      expect(status.startsWith('Your names are forgotten'), `status "${status}"`);
      let shown = await shown_labels();
      expect_labels(shown, plain_labels, 'forgotten');
      expect(!shown.kept && !shown.forget, `kept ${shown.kept}, forget offered ${shown.forget}`);
      await page.goto('about:blank');
      await open_page();
      shown = await shown_labels();
      expect_labels(shown, plain_labels, 'forgotten, after a reload');
      expect(await page.textContent('#names-status') === '', 'a status after a reload without names');

      // The tracker with the template itself, as docs/tracker.md shows it:
      // a fresh board, tall enough to be seen whole, cut above the board
      // link, which holds the page's own address.
      await fresh_page();
      await page.setViewportSize({ width: 1280, height: 2400 });
      await pick_names(template_text, 'zidaza-names.json');
      const template_labels = await shown_labels();
      expect(template_labels.location26 === 'Location 26' && template_labels.held7 === 'Key item 7',
        `the template's labels ${JSON.stringify(template_labels)}`);
      await page.locator('#names-panel summary').click();
      const clip = await page.evaluate(() => {
        const tracker = document.getElementById('tracker').getBoundingClientRect();
        const share = document.querySelector('#tracker .share').getBoundingClientRect();
        return { x: tracker.left + window.scrollX, y: tracker.top + window.scrollY,
          width: tracker.width, height: share.top - tracker.top - 8 };
      });
      await page.screenshot({ path: path.join(options.out, 'tracker-names-1280.png'), clip, fullPage: true });
    } finally {
      await page.emulateMedia({ colorScheme: null });
      await page.setViewportSize({ width: 1000, height: 900 });
      await page.evaluate(() => localStorage.clear());
    }
  });

  await check('names: a file that is no names file is refused with the engine\'s reason, and the names held stay', async () => {
    await fresh_page();
    await pick_names(names_text);
    const cases = [
      { text: '{"format": 1, "locations": {"3": {"nmae": "x"}}}',
        reason: 'typo.json was not taken: line 1: unknown key "nmae" in "locations" "3" (an entry takes "name" and "note").' },
      { text: Buffer.from([0x7b, 0x22, 0xff, 0x22, 0x7d]),
        reason: 'typo.json was not taken: line 1: the file is not UTF-8 (byte 0xFF at offset 2).' },
      { text: '{"format": 1, "groups": {"1": {"name": "a"}, "1": {"name": "b"}}}',
        reason: 'typo.json was not taken: line 1: the key "1" is given twice in "groups".' },
      { text: `{"format": 1}${' '.repeat(262144)}`,
        reason: 'typo.json was not taken: the file has 262157 bytes, more than the 262144 a names file may have.' },
    ];
    for (const c of cases) {
      const status = await pick_names(c.text, 'typo.json');
      expect(status === c.reason, `status "${status}", want "${c.reason}"`);
      expect_labels(await shown_labels(), named_labels, `after ${c.reason}`);
    }
    await page.evaluate(() => localStorage.clear());
  });
}
