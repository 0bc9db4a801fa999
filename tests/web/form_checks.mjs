// The form's edge cases, checked in Chromium by page_test.mjs, which hands in
// its browser page and helpers: a seed box that spells an option word or
// holds only blanks is a seed argument, as the console reads " u" or "   ";
// a share link with the options' long names; and the note on a file that
// looks like an image without its header.

import { readFileSync } from 'node:fs';

const CLOCK_NOTE = 'Generating a seed based on time (seconds since Epoch).';
const RANDOM_NOTE = 'Generating a random seed.';

export async function form_checks(h) {
  const { page, check, expect, open_page, run_page, run_console, same_bytes, make_image, pinned_image } = h;
  const standard = make_image(131088);
  const seed_of = (shown) => /^Your seed number is: (-?\d+)$/.exec(shown.seed_line)[1];
  const download = async () => {
    const [file] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    return readFileSync(await file.path());
  };

  // The browser's random source gives `random`, which stands in for the
  // console's clock.
  const seed_box_cases = [
    { title: 'an option word in the seed box is a seed, not the option', seed: 'u',
      more_upgrades: false, save_seed: false, random: 2147483647 },
    { title: 'the long option word in the seed box is a seed too', seed: 'more_upgrades',
      more_upgrades: false, save_seed: true, random: 2147483647 },
    { title: 'a seed box of blanks only is a seed argument that reads as 0', seed: '   ',
      more_upgrades: true, save_seed: true, random: 3000000000 },
  ];
  for (const c of seed_box_cases) {
    await check(`form: ${c.title}`, async () => {
      const shown = await run_page({ ...c, image: standard });
      expect(shown.ok, shown.error);
      const options = [...(c.more_upgrades ? ['u'] : []), ...(c.save_seed ? ['s'] : [])];
      // The page hands the box's text on behind a blank, as the console
      // reads " u": a seed argument, never an option word.
      const box = ` ${c.seed}`;
      // The console's lines for the same arguments, with the page's random
      // seed in place of the console's clock.
      const console_run = run_console(standard, [box, ...options]);
      const clock_seed = /^Your seed number is: (-?\d+)$/.exec(console_run.seed_line)[1];
      const lines = [console_run.size_line, shown.messages[1], ...console_run.notes.map((line) =>
        (line === CLOCK_NOTE ? RANDOM_NOTE : line.replace(`zqr${clock_seed}.nes`, `zqr${seed_of(shown)}.nes`)))];
      expect(lines.includes('Using userdefined seed: 0'), `zidaza's notes ${JSON.stringify(lines)}`);
      expect(JSON.stringify(shown.messages) === JSON.stringify(lines),
        `messages ${JSON.stringify(shown.messages)}, zidaza's lines ${JSON.stringify(lines)}`);
      // The same image as zidaza makes with the box's text and the seed drawn.
      const expected = run_console(standard, [box, seed_of(shown), ...options]);
      const bytes = await download();
      expect(same_bytes(bytes, expected.bytes), 'the download differs from zidaza\'s');
      expect(same_bytes(bytes, pinned_image(standard, shown.seed_line, c.more_upgrades)),
        'the download does not hold the pinned layout of the seed drawn');
    });
  }

  await check('form: a share link with the options\' long names fills the form', async () => {
    const cases = [
      { fragment: '#seed=42&more_upgrades&save_seed', seed: '42', more_upgrades: true, save_seed: true },
      { fragment: '#save_seed&seed=7', seed: '7', more_upgrades: false, save_seed: true },
      { fragment: '#more_upgrades', seed: '', more_upgrades: true, save_seed: false },
    ];
    for (const c of cases) {
      await page.goto('about:blank');
      await open_page(c.fragment);
      const state = await page.evaluate(() => ({
        seed: document.getElementById('seed').value,
        more_upgrades: document.getElementById('more-upgrades').checked,
        save_seed: document.getElementById('save-seed').checked,
      }));
      expect(state.seed === c.seed && state.more_upgrades === c.more_upgrades
        && state.save_seed === c.save_seed, `${c.fragment}: form ${JSON.stringify(state)}`);
    }
  });

  await check('form: a file of 131072 bytes is said to lack its header, and is randomized', async () => {
    const note = 'At 131072 bytes, this looks like a cartridge image without its 16-byte header: '
      + 'every item location would then be 16 bytes off and the result would not play. '
      + 'Pick the whole image, header included.';
    const sizes = [{ size: 131072, noted: true }, { size: 131071, noted: false }, { size: 131073, noted: false },
      { size: 131088, noted: false }];
    for (const { size, noted } of sizes) {
      const image = make_image(size);
      const shown = await run_page({ image, seed: '42', more_upgrades: false, save_seed: false });
      expect(shown.ok, `${size}: ${shown.error}`);
      expect(shown.messages.includes(note) === noted
        && shown.messages.some((m) => m.includes('without its 16-byte header')) === noted,
      `${size}: messages ${JSON.stringify(shown.messages)}`);
      if (noted) {
        expect(shown.messages.indexOf(note) === 2, `${size}: the note is not after the size's lines`);
        const expected = run_console(image, ['42']);
        const bytes = await download();
        expect(same_bytes(bytes, expected.bytes), 'the download differs from zidaza\'s');
      }
    }
  });
}
