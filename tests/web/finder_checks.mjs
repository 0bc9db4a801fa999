// The page's "Find a seed" and its JSON spoiler, checked in Chromium by
// page_test.mjs, which hands in its browser page and helpers. What the
// worker finds is checked with zidaza-spoiler --json, and a filter that
// cannot be read against zidaza-census --where's own message.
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
    for (const filter of ['spheres=5,7@x', '4@3', '', 'code=1234']) {
      await open_page();
      await page.fill('#finder-filter', filter);
      const shown = await find();
      expect(!shown.found && shown.error !== null, `${filter}: ${shown.status}`);
      expect(shown.status === 'The filter cannot be read.', shown.status);
      if (existsSync(census)) {
        const result = spawnSync(census, ['--where', filter], { encoding: 'utf8' });
        const said = result.stderr.split('\nusage:')[0];
        expect(said === `zidaza-census: --where: ${shown.error}`,
          `page "${shown.error}", console "${said}"`);
      }
    }
  });

  await check('finder: Stop ends the search, which showed its progress', async () => {
    await open_page();
    await page.fill('#finder-filter', 'code=00000000,spheres=1');
    await page.click('#find-seed');
    await page.waitForFunction(() =>
      /seeds looked at/.test(document.getElementById('finder-status').textContent));
    expect(await page.isEnabled('#stop-finding') && await page.isDisabled('#find-seed'),
      'buttons while searching');
    await page.click('#stop-finding');
    const stopped = await page.textContent('#finder-status');
    expect(/^Stopped after [\d,]+ seeds\.$/.test(stopped), `status ${stopped}`);
    await page.waitForTimeout(400);
    expect(await page.textContent('#finder-status') === stopped, 'the search went on after Stop');
    expect(await page.isDisabled('#stop-finding') && await page.isEnabled('#find-seed'),
      'buttons after Stop');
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
