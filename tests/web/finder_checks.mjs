// The page's "Find a seed" and its JSON spoiler, checked in Chromium by
// page_test.mjs, which hands in its browser page and helpers. What the
// worker finds is checked with zidaza-spoiler --json, and the message for a
// filter that cannot be read against its words written out here and
// zidaza-census --where's own.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';

export async function finder_checks(h) {
  const { page, page_url, check, expect, open_page, run_page, make_image, options } = h;

  function spoiler_json(seed, more_upgrades) {
    const result = spawnSync(options.spoiler, [String(seed), ...(more_upgrades ? ['u'] : []), '--json'],
      { encoding: 'utf8' });
    expect(result.status === 0, `zidaza-spoiler ${seed} --json: ${result.stderr}`);
    return result.stdout;
  }

  // Types into the finder's fields, one after another, as a user does.
  async function fill_fields(values) {
    for (const [id, value] of Object.entries(values)) {
      if (id.endsWith('-op') || id.endsWith('-not')) {
        await page.selectOption(`#${id}`, value);
      } else {
        await page.fill(`#${id}`, value);
      }
    }
  }

  async function find() {
    await page.click('#find-seed');
    await page.waitForFunction(() => !document.getElementById('find-seed').disabled, null,
      { timeout: 60000 });
    return page.evaluate(() => ({
      status: document.getElementById('finder-status').textContent,
      error: document.getElementById('finder-error').hidden ? null
        : document.getElementById('finder-error').textContent,
      found: !document.getElementById('finder-found').hidden,
      race_line: document.getElementById('finder-race-line').textContent,
      link: document.getElementById('finder-link').value,
      seed: document.getElementById('seed').value,
      more_upgrades: document.getElementById('more-upgrades').checked,
      address: location.href,
    }));
  }

  // The first seed from `from` on whose layout passes `filter`, as
  // zidaza-census --list finds it.
  const census = path.join(path.dirname(options.spoiler), 'zidaza-census');
  function first_passing(filter, from, more_upgrades) {
    const result = spawnSync(census, ['--range', String(from), '4294967295', '--upgrades',
      more_upgrades ? 'on' : 'off', '--where', filter, '--list', '1'], { encoding: 'utf8' });
    const row = /^ *(\d+) +[-u] /m.exec(result.stdout);
    expect(result.status === 0 && row, `zidaza-census --where ${filter}: ${result.stdout}${result.stderr}`);
    return Number(row[1]);
  }
  // The seed as the seed box and the seed line show it.
  const shown_seed = (seed) => String(seed >= 2 ** 31 ? seed - 2 ** 32 : seed);

  // Makes the browser's random source give `words` first, one a call.
  async function draw_first(words) {
    await page.evaluate((list) => {
      const real = crypto.getRandomValues.bind(crypto);
      crypto.getRandomValues = (array) => (list.length > 0 ? array.fill(list.shift()) : real(array));
    }, words);
  }

  await check('finder: the fields make the filter, and the seed found has what it asks', async () => {
    await open_page();
    await fill_fields({ 'finder-spheres-op': '>=', 'finder-spheres': '4', 'finder-item': '7',
      'finder-item-where': 'g3', 'finder-key': '0', 'finder-key-sphere': '1' });
    const filter = await page.inputValue('#finder-filter');
    expect(filter === 'spheres>=4,7@g3,0:s1', `filter ${filter}`);
    const shown = await find();
    expect(shown.error === null, `error ${shown.error}`);
    expect(shown.found, `nothing found: ${shown.status}`);
    const layout = JSON.parse(spoiler_json(shown.seed, false));
    const group3 = layout.locations.filter((row) => row.group === 3).map((row) => row.code);
    expect(layout.num_spheres >= 4, `${shown.seed} has ${layout.num_spheres} spheres`);
    expect(group3.includes(7), `${shown.seed} has ${group3} in group 3`);
    const first_zero = layout.locations.filter((row) => row.code === 0 && row.sphere !== null)
      .map((row) => row.sphere);
    expect(Math.min(...first_zero) === 1, `key item 0 first in sphere ${Math.min(...first_zero)}`);
    expect(shown.race_line === layout.race_line, `race line ${shown.race_line}`);
    expect(!shown.more_upgrades, 'more upgrades ticked');
    expect(shown.link === `${page_url}#seed=${shown.seed}` && shown.address === shown.link,
      `link ${shown.link}, address ${shown.address}`);
    expect(shown.status.startsWith(`Seed ${shown.seed} passes spheres>=4,7@g3,0:s1: `), shown.status);
  });

  await check('finder: with more upgrades, and an edited filter', async () => {
    await open_page();
    await page.check('#more-upgrades');
    await page.check('#save-seed');
    await page.fill('#finder-filter', ' !9@g1 , 1@ 04');
    let shown = await find();
    // The blank inside "1@ 04" is not read.
    expect(shown.error !== null && shown.error.includes('"1@ 04"'), `error ${shown.error}`);
    await page.fill('#finder-filter', ' !9@g1 , 1@04');
    shown = await find();
    expect(shown.found, `nothing found: ${shown.status}`);
    const layout = JSON.parse(spoiler_json(shown.seed, true));
    const group1 = layout.locations.filter((row) => row.group === 1).map((row) => row.code);
    expect(!group1.includes(9) && layout.locations[4].code === 1, `${shown.seed}: ${group1}`);
    expect(shown.more_upgrades && shown.race_line === layout.race_line, shown.race_line);
    expect(shown.link === `${page_url}#seed=${shown.seed}&u&s`, `link ${shown.link}`);
    expect(shown.status.startsWith(`Seed ${shown.seed} passes !9@g1,1@4: `), shown.status);
  });

  await check('finder: a filter it cannot read is pointed at, as the console points at it', async () => {
    const census = path.join(path.dirname(options.spoiler), 'zidaza-census');
    const kinds = 'a condition is spheres=N (or >=, <=), attempts=N (or >=, <=), C@L (item C at '
      + 'location L), C@gG (item C in group G), K:sS (key item K first available in sphere S) or '
      + 'code=X, each of them may follow !';
    const messages = {
      'spheres=5,7@x': 'cannot read the filter word "7@x": a location is a number from 0 to 36, '
        + 'or a group g1 to g4\n  spheres=5,7@x\n            ^^^',
      '4@3': 'cannot read the filter word "4@3": no location ever holds item code 4; the codes '
        + 'are 0, 1, 2, 3, 5, 6, 7, 8, 9\n  4@3\n  ^^^',
      '': `cannot read the filter word "": an empty condition; ${kinds}\n  \n  ^`,
      'code=1234': 'cannot read the filter word "code=1234": code is followed by = and the eight '
        + 'hexadecimal digits of a check code\n  code=1234\n  ^^^^^^^^^',
    };
    for (const [filter, message] of Object.entries(messages)) {
      await open_page();
      await page.fill('#finder-filter', filter);
      const shown = await find();
      expect(!shown.found && shown.error !== null, `${filter}: ${shown.status}`);
      expect(shown.status === 'The filter cannot be read.', shown.status);
      expect(shown.error === message, `${JSON.stringify(filter)}: page "${shown.error}"`);
      if (existsSync(census)) {
        const result = spawnSync(census, ['--where', filter], { encoding: 'utf8' });
        const said = result.stderr.split('\nusage:')[0];
        expect(said === `zidaza-census: --where: ${shown.error}`,
          `page "${shown.error}", console "${said}"`);
      }
    }
  });

  await check('finder: the box sets the fields, and keeps what they cannot show', async () => {
    await open_page();
    await page.fill('#finder-filter', ' spheres<=4 , 7@g02,attempts>=300');
    const fields = await page.evaluate(() => ['finder-spheres-op', 'finder-spheres', 'finder-item',
      'finder-item-not', 'finder-item-where', 'finder-key', 'finder-key-sphere']
      .map((id) => document.getElementById(id).value));
    expect(JSON.stringify(fields) === JSON.stringify(['<=', '4', '7', '', 'g2', '', '']), `fields ${JSON.stringify(fields)}`);
    expect(await page.textContent('#finder-note') === 'The fields above cannot show attempts>=300: the filter keeps it.',
      `note "${await page.textContent('#finder-note')}"`);
    await fill_fields({ 'finder-key': '0', 'finder-key-sphere': '1', 'finder-item-not': '!' });
    const filter = await page.inputValue('#finder-filter');
    expect(filter === 'spheres<=4,!7@g2,0:s1,attempts>=300', `filter ${filter}`);
    // A text that does not read leaves the fields as they were, and says why.
    await page.fill('#finder-filter', 'spheres<=4,7@x');
    expect(await page.inputValue('#finder-spheres') === '4' && await page.isVisible('#finder-error'),
      'an unreadable box');
  });

  await check('finder: a filter that no seed passes is refused at once, from the box or the fields', async () => {
    const why = (filter) => `no seed passes ${filter}: every seed has 3 to 5 spheres, with or without more upgrades`;
    await open_page();
    await page.fill('#finder-filter', 'spheres=1');
    expect(await page.isVisible('#finder-error') && await page.textContent('#finder-error') === why('spheres=1'),
      `box: "${await page.textContent('#finder-error')}"`);
    await page.click('#find-seed');
    expect(await page.textContent('#finder-status') === 'No seed can pass this filter.'
      && await page.isEnabled('#find-seed') && await page.isDisabled('#stop-finding'),
    `after Find: "${await page.textContent('#finder-status')}"`);
    await page.fill('#finder-filter', '');
    await fill_fields({ 'finder-spheres-op': '<=', 'finder-spheres': '2' });
    expect(await page.textContent('#finder-error') === why('spheres<=2'), `fields: "${await page.textContent('#finder-error')}"`);
    await page.fill('#finder-spheres', '3');
    expect(await page.isHidden('#finder-error'), 'spheres<=3 refused');
  });

  await check('finder: Stop ends the search, which showed its progress', async () => {
    // Time runs again, after the racing checks held the clock still.
    await page.clock.setSystemTime(new Date());
    await open_page();
    await page.fill('#finder-filter', 'code=00000000,spheres=5');
    await page.click('#find-seed');
    await page.waitForFunction(() =>
      /seeds looked at/.test(document.getElementById('finder-status').textContent));
    expect(await page.isEnabled('#stop-finding') && await page.isDisabled('#find-seed'),
      'buttons while searching');
    // No seed of the sample or the search has passed: the estimate says the
    // least time a match may take.
    const progress = await page.textContent('#finder-status');
    expect(/ seeds looked at, [\d,]+ a second… None of [\d,]+ has passed so far: a match may take more than (under a second|about [\d,]+ (s|min|h|days))\.$/
      .test(progress), `progress "${progress}"`);
    await page.click('#stop-finding');
    const stopped = await page.textContent('#finder-status');
    expect(/^Stopped after [\d,]+ seeds\.$/.test(stopped), `status ${stopped}`);
    await page.waitForTimeout(400);
    expect(await page.textContent('#finder-status') === stopped, 'the search went on after Stop');
    expect(await page.isDisabled('#stop-finding') && await page.isEnabled('#find-seed'),
      'buttons after Stop');
  });

  await check('finder: each search starts at a new seed from the browser\'s random source', async () => {
    // Every layout passes "spheres<=5": the seed found is the start.
    await open_page();
    await draw_first([1000, 3000000000]);
    await page.fill('#finder-filter', 'spheres<=5');
    for (const start of [1000, 3000000000]) {
      const shown = await find();
      expect(shown.seed === shown_seed(start), `drawn ${start}, found ${shown.seed}`);
      expect(shown.status.endsWith(' after 1 seed looked at.'), shown.status);
    }
    const seeds = [];
    for (let i = 0; i < 3; ++i) {
      seeds.push((await find()).seed);
    }
    expect(new Set(seeds).size === 3, `three searches started at ${seeds}`);
  });

  await check('finder: the seeds looked at are those from the start to the seed found', async () => {
    const from = 123456789;
    const filter = '7@26,9@0,1@4,0@3';
    const target = first_passing(filter, from, false);
    const looked_at = target - from + 1;
    expect(looked_at > 2 * 2000, `the first seed is only ${looked_at} seeds on`);
    await open_page();
    await draw_first([from]);
    await page.uncheck('#more-upgrades');
    await page.fill('#finder-filter', filter);
    await page.evaluate(() => {
      const status = document.getElementById('finder-status');
      window.shown_counts = [];
      new MutationObserver(() => {
        const match = /: ([\d,]+) seeds looked at/.exec(status.textContent);
        if (match) {
          window.shown_counts.push(Number(match[1].replace(/,/g, '')));
        }
      }).observe(status, { childList: true, characterData: true, subtree: true });
    });
    const shown = await find();
    expect(shown.seed === String(target), `found ${shown.seed}, zidaza-census finds ${target}`);
    const said = `Seed ${target} passes ${filter}: `;
    expect(shown.status.startsWith(said) && shown.status.endsWith(
      ` after ${looked_at.toLocaleString('en-US')} seeds looked at.`), `status "${shown.status}", ${looked_at} seeds on`);
    const counts = await page.evaluate(() => window.shown_counts);
    expect(counts.length > 0 && counts.every((n, i) => n < looked_at && (i === 0 || n > counts[i - 1])),
      `progress shown ${counts}, found after ${looked_at}`);
  });

  await check('finder: the seed found fills the form, with the options it was found with, and the share link', async () => {
    const from = 123456789;
    const filter = '7@26,9@0,1@g2';
    const target = first_passing(filter, from, true);
    await open_page();
    await draw_first([from]);
    await page.check('#more-upgrades');
    await page.uncheck('#save-seed');
    await page.fill('#finder-filter', filter);
    // The form is changed as the search starts: what is found replaces it,
    // but for the name of the file.
    await page.evaluate(() => {
      document.getElementById('find-seed').click();
      document.getElementById('seed').value = '777';
      document.getElementById('more-upgrades').checked = false;
      document.getElementById('save-seed').checked = true;
    });
    await page.waitForFunction(() => !document.getElementById('find-seed').disabled);
    const shown = await page.evaluate(() => ({
      seed: document.getElementById('seed').value,
      more_upgrades: document.getElementById('more-upgrades').checked,
      save_seed: document.getElementById('save-seed').checked,
      link: document.getElementById('finder-link').value,
      race_line: document.getElementById('finder-race-line').textContent,
      address: location.href,
    }));
    const layout = JSON.parse(spoiler_json(target, true));
    expect(shown.seed === String(target) && shown.more_upgrades && shown.save_seed,
      `form ${JSON.stringify(shown)}, zidaza-census finds ${target} u`);
    expect(shown.race_line === layout.race_line, `race line ${shown.race_line}, spoiler's ${layout.race_line}`);
    expect(shown.link === `${page_url}#seed=${target}&u&s` && shown.address === shown.link,
      `link ${shown.link}, address ${shown.address}`);
    // Randomized, the form gives the seed found.
    await page.setInputFiles('#image-file', { name: 'zq.nes', mimeType: 'application/octet-stream',
      buffer: Buffer.from(make_image(131088)) });
    await page.click('#randomize');
    await page.waitForSelector('#success:not([hidden])');
    // The copy buttons give the race line and the link of the seed found.
    await page.evaluate(() => {
      window.copied = [];
      Object.defineProperty(navigator, 'clipboard', {
        configurable: true,
        value: { writeText: async (text) => { window.copied.push(text); } },
      });
    });
    await page.click('#finder-copy-race-line');
    await page.click('#finder-copy-link');
    const copied = await page.evaluate(() => window.copied);
    expect(JSON.stringify(copied) === JSON.stringify([layout.race_line, shown.link]), `copied ${JSON.stringify(copied)}`);
    const run = await page.evaluate(() => ({ race_line: document.getElementById('race-line').textContent,
      share: document.getElementById('share-link').value }));
    expect(run.race_line === layout.race_line && run.share === shown.link, `run ${JSON.stringify(run)}`);
  });

  await check('finder: "not at" finds a seed without the item there', async () => {
    // Seed 1000 has item 9 in group 1: a search from it that ignored "not"
    // would stop there.
    const start = JSON.parse(spoiler_json(1000, false));
    expect(start.locations.some((row) => row.group === 1 && row.code === 9), 'seed 1000 has no 9 in group 1');
    await open_page();
    await draw_first([1000]);
    await page.uncheck('#more-upgrades');
    await fill_fields({ 'finder-item': '9', 'finder-item-not': '!', 'finder-item-where': 'g1' });
    const shown = await find();
    expect(shown.found, shown.status);
    const layout = JSON.parse(spoiler_json(shown.seed, false));
    const group1 = layout.locations.filter((row) => row.group === 1).map((row) => row.code);
    expect(!group1.includes(9), `seed ${shown.seed} has ${group1} in group 1`);
    expect(shown.seed === String(first_passing('!9@g1', 1000, false)), `found ${shown.seed}`);
  });

  await check('finder: Stop ends the search where it stood, and nothing of it shows later', async () => {
    const from = 123456789;
    const stopped = 'spheres=5,7@26,1@4';
    const later = '0:s1,spheres=5,7@26,1@4';
    const stopped_target = first_passing(stopped, from, false);
    const later_target = first_passing(later, from, false);
    // The later search looks at four times as many seeds as the stopped one
    // would have needed to find its seed: what is left of that one shows
    // while the later one runs.
    expect(later_target - from > 4 * (stopped_target - from), `${stopped_target}, ${later_target}`);
    await open_page();
    await draw_first([from, from]);
    await page.uncheck('#more-upgrades');
    await page.fill('#finder-filter', stopped);
    // Stop is pressed as soon as a count shows; from then on every status
    // the page shows is recorded.
    const seen = await page.evaluate(() => new Promise((resolve) => {
      const status = document.getElementById('finder-status');
      const observer = new MutationObserver(() => {
        if (/seeds looked at/.test(status.textContent)) {
          observer.disconnect();
          const shown = status.textContent;
          document.getElementById('stop-finding').click();
          window.status_texts = [];
          new MutationObserver(() => window.status_texts.push(status.textContent))
            .observe(status, { childList: true, characterData: true, subtree: true });
          resolve({ shown, stopped: status.textContent });
        }
      });
      observer.observe(status, { childList: true, characterData: true, subtree: true });
      document.getElementById('find-seed').click();
    }));
    const count = /: ([\d,]+) seeds looked at/.exec(seen.shown)[1];
    expect(seen.stopped === `Stopped after ${count} seeds.`, `shown "${seen.shown}", then "${seen.stopped}"`);
    expect(await page.isDisabled('#stop-finding') && await page.isEnabled('#find-seed'), 'buttons after Stop');
    expect(await page.isHidden('#finder-found') && await page.inputValue('#seed') === '', 'a seed after Stop');
    await page.fill('#finder-filter', later);
    const shown = await find();
    expect(shown.seed === String(later_target), `the later search found ${shown.seed}, not ${later_target}`);
    const texts = await page.evaluate(() => window.status_texts);
    const of_stopped = texts.filter((text) => text.startsWith(`Searching for ${stopped}:`)
      || text.includes(` passes ${stopped}:`));
    expect(texts[0] === 'Searching…' && of_stopped.length === 0,
      `after Stop: ${texts.length} texts, first "${texts[0]}", of the stopped search: ${of_stopped.slice(0, 3)}`);
  });

  await check('finder: one worker per core, or as many as asked for, finds the seed a single search finds, and all end with it', async () => {
    const from = 123456789;
    const filter = '7@26,9@0,1@4,0@3';
    const target = first_passing(filter, from, false);
    const cores = await page.evaluate(() => navigator.hardwareConcurrency);
    for (const [asked, expected] of [['', cores], ['2', Math.min(2, cores)], ['1', 1],
      [String(cores + 5), cores]]) {
      await open_page();
      // Every worker the page makes, and those it ends.
      await page.evaluate(() => {
        window.workers_made = 0;
        window.workers_ended = 0;
        const Real = Worker;
        window.Worker = class extends Real {
          constructor(...args) {
            super(...args);
            ++window.workers_made;
          }
          terminate() {
            ++window.workers_ended;
            super.terminate();
          }
        };
      });
      await draw_first([from]);
      await page.uncheck('#more-upgrades');
      await page.fill('#finder-workers', asked);
      await page.fill('#finder-filter', filter);
      const shown = await find();
      const made = await page.evaluate(() => [window.workers_made, window.workers_ended]);
      expect(shown.seed === String(target), `${asked || 'all'}: found ${shown.seed}, zidaza-census finds ${target}`);
      expect(shown.status.endsWith(` after ${(target - from + 1).toLocaleString('en-US')} seeds looked at.`),
        shown.status);
      expect(made[0] === expected && made[1] === expected,
        `asked for "${asked}" of ${cores} cores: ${made[0]} workers made, ${made[1]} ended`);
    }
    // Stop ends every worker at once.
    await open_page();
    await page.evaluate(() => {
      window.workers_ended = 0;
      const real = Worker.prototype.terminate;
      Worker.prototype.terminate = function terminate() {
        ++window.workers_ended;
        real.call(this);
      };
    });
    await page.fill('#finder-filter', 'code=00000000,spheres=5');
    await page.click('#find-seed');
    await page.waitForFunction(() =>
      /seeds looked at/.test(document.getElementById('finder-status').textContent));
    await page.click('#stop-finding');
    const ended = await page.evaluate(() => window.workers_ended);
    expect(ended === cores, `Stop ended ${ended} of ${cores} workers`);
  });

  await check('finder: without WebAssembly\'s vector instructions, the seed-by-seed engine finds the same seed, and the page says so', async () => {
    const from = 123456789;
    const filter = '7@26,9@0,1@g2';
    const target = first_passing(filter, from, true);
    const plain = await page.context().newPage();
    try {
      // A browser that refuses every module with vector instructions.
      await plain.addInitScript(() => {
        const validate = WebAssembly.validate.bind(WebAssembly);
        WebAssembly.validate = (bytes) => {
          const view = new Uint8Array(bytes.buffer || bytes);
          return !view.includes(253) && validate(bytes);
        };
        // The scripts made for workers; the page makes other blobs too
        // (the names template's link).
        window.worker_scripts = [];
        const create = URL.createObjectURL.bind(URL);
        URL.createObjectURL = (blob) => {
          if (blob.type === 'text/javascript') {
            window.worker_scripts.push(blob.size);
          }
          return create(blob);
        };
      });
      await plain.goto(page_url);
      await plain.waitForFunction(() => document.getElementById('status').textContent.startsWith('Pick'));
      const note = await plain.evaluate(() => document.getElementById('finder-engine-note')?.textContent);
      expect(note && note.includes('vector instructions'), `note ${note}`);
      expect(await page.evaluate(() => document.getElementById('finder-engine-note')) === null,
        'the note shows in a browser with vector instructions');
      await plain.evaluate((start) => {
        crypto.getRandomValues = (array) => array.fill(start);
      }, from);
      await plain.check('#more-upgrades');
      await plain.fill('#finder-filter', filter);
      await plain.click('#find-seed');
      await plain.waitForFunction(() => !document.getElementById('find-seed').disabled, null,
        { timeout: 60000 });
      const shown = await plain.evaluate(() => ({ seed: document.getElementById('seed').value,
        status: document.getElementById('finder-status').textContent, scripts: window.worker_scripts,
        plain: document.getElementById('finder-engine-plain').textContent.length }));
      expect(shown.seed === String(target), `found ${shown.seed} (${shown.status}), zidaza-census finds ${target}`);
      expect(shown.scripts.length === 1 && shown.scripts[0] === shown.plain,
        `the workers' script: ${shown.scripts}, the plain engine's ${shown.plain} characters`);
    } finally {
      await plain.close();
    }
  });

  await check('the JSON spoiler beside the patch is the one zidaza-spoiler --json prints', async () => {
    await run_page({ image: make_image(131088), seed: '42', more_upgrades: true, save_seed: true });
    const [file] = await Promise.all([page.waitForEvent('download'), page.click('#spoiler-download')]);
    expect(file.suggestedFilename() === 'zqr42.spoiler.json', file.suggestedFilename());
    const text = readFileSync(await file.path(), 'utf8');
    const expected = spawnSync(options.spoiler, ['42', 'u', 's', '--json'], { encoding: 'utf8' }).stdout;
    expect(text === expected, 'the page\'s spoiler differs from zidaza-spoiler --json');
  });
}
