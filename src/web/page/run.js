// The run: the form (the picked file, the seed box and the options), the
// run itself in the engine, and its result: downloads, share link, race
// line and spoiler.
const run = (() => {
  const byId = ui.byId;
  const form = byId('run-form');
  const fileInput = byId('image-file');
  const dropZone = byId('drop-zone');
  const button = byId('randomize');
  const status = byId('status');
  const seedInput = byId('seed');
  const moreUpgrades = byId('more-upgrades');
  const saveSeed = byId('save-seed');
  let ready = Boolean(Module.calledRun);
  let picked = null;
  let downloadUrls = [];
  let running = false;

  function update() {
    button.disabled = !ready || !picked || running;
    if (!ready) {
      status.textContent = 'Loading the randomizer…';
    } else if (running) {
      status.textContent = 'Randomizing…';
    } else if (!picked) {
      status.textContent = 'Pick your cartridge image first.';
    } else {
      status.textContent = 'Ready.';
    }
  }

  function forgetDownloads() {
    for (const url of downloadUrls) {
      URL.revokeObjectURL(url);
    }
    downloadUrls = [];
  }

  function pick(file) {
    picked = file || null;
    // The result of an earlier file no longer applies.
    byId('result').hidden = true;
    tracker.trackRun(null);
    forgetDownloads();
    byId('file-status').textContent = picked
      ? picked.name + ': ' + picked.size + ' bytes'
      : 'Pick the file, or drop it on this box.';
    update();
  }

  fileInput.addEventListener('change', () => pick(fileInput.files[0]));
  for (const type of ['dragenter', 'dragover']) {
    dropZone.addEventListener(type, (event) => {
      event.preventDefault();
      dropZone.classList.add('over');
    });
  }
  dropZone.addEventListener('dragleave', () => dropZone.classList.remove('over'));
  dropZone.addEventListener('drop', (event) => {
    event.preventDefault();
    dropZone.classList.remove('over');
    const files = event.dataTransfer && event.dataTransfer.files;
    if (files && files.length > 0) {
      pick(files[0]);
    }
  });
  // A file dropped beside the box must not make the browser open it instead.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());

  // Says under the seed box how its text is read, when that is not plain.
  function showSeedNote() {
    if (!ready) {
      return;
    }
    byId('seed-note').textContent = links.engineText(Module._zidaza_seed_note, seedInput.value);
  }

  // The race line read into the form, whose check code the run is held
  // against; null when the form holds none.
  let raceLine = null;

  // A race line or a link pasted into the seed box fills the form, as the
  // engine reads it (zidaza_pasted); any other text is a seed.
  function readSeedBox() {
    if (!ready) {
      return;
    }
    const pasted = JSON.parse(links.engineText(Module._zidaza_pasted, seedInput.value));
    if (pasted.kind === 'none') {
      raceLine = null;
      showSeedNote();
      return;
    }
    raceLine = pasted.checkCode !== '' ? seedInput.value : null;
    seedInput.value = pasted.seed;
    moreUpgrades.checked = pasted.moreUpgrades;
    rememberOptions();
    byId('seed-note').textContent = pasted.note;
  }
  seedInput.addEventListener('input', readSeedBox);

  // A share link's seed and options fill the form.
  function readLink(state) {
    if (state.seed === null && !state.moreUpgrades && !state.saveSeed) {
      return;
    }
    seedInput.value = state.seed === null ? '' : state.seed;
    moreUpgrades.checked = state.moreUpgrades;
    saveSeed.checked = state.saveSeed;
    raceLine = null;
    showSeedNote();
  }

  // The last options ticked are ticked again on the next visit, unless a
  // link gives its own.
  const OPTIONS_KEY = 'zidaza-options';

  function restoreOptions() {
    const text = links.stored(OPTIONS_KEY);
    if (text !== null) {
      const options = links.readState(text);
      moreUpgrades.checked = options.moreUpgrades;
      saveSeed.checked = options.saveSeed;
      // What an earlier page kept is kept as this page keeps it.
      if (options.earlierForm) {
        links.store(OPTIONS_KEY, options.rewritten);
      }
    }
  }

  function rememberOptions() {
    links.store(OPTIONS_KEY, links.optionsFragment(moreUpgrades.checked, saveSeed.checked));
  }
  moreUpgrades.addEventListener('change', rememberOptions);
  saveSeed.addEventListener('change', rememberOptions);

  function refusal(message) {
    return { ok: false, messages: [], error: message };
  }

  async function randomize(file, settings) {
    const size = file.size;
    const pointer = Module._zidaza_prepare(size);
    if (pointer) {
      let bytes;
      try {
        bytes = new Uint8Array(await file.arrayBuffer());
      } catch (error) {
        Module._zidaza_release();
        return { report: refusal('The file could not be read: ' + error.message + ' Nothing written.') };
      }
      if (bytes.length !== size) {
        Module._zidaza_release();
        return { report: refusal('The file changed while it was read. Nothing written.') };
      }
      Module.HEAPU8.set(bytes, pointer);
    }
    const report = JSON.parse(links.engineText((seedText) => Module._zidaza_randomize(seedText,
      settings.moreUpgrades ? 1 : 0, settings.saveSeed ? 1 : 0, randomSeed()), settings.seedText));
    let image = null;
    let patch = null;
    if (report.ok) {
      const start = Module._zidaza_image();
      image = Module.HEAPU8.slice(start, start + size);
      const patchStart = Module._zidaza_patch();
      patch = Module.HEAPU8.slice(patchStart, patchStart + Module._zidaza_patch_size());
      report.spoilerJson = Module.UTF8ToString(Module._zidaza_spoiler_json());
    }
    Module._zidaza_release();
    return { report, image, patch };
  }

  function offerDownload(link, bytes, name, label) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    downloadUrls.push(url);
    link.href = url;
    link.download = name;
    link.textContent = label + name;
  }

  // A cell's classes: its column's name, and "num" for a number column.
  function columnClass(column) {
    return column.number ? column.name + ' num' : column.name;
  }

  function fillSpoilerHead(report) {
    const row = byId('spoiler').tHead.rows[0];
    row.replaceChildren(...report.columns.map((column) => {
      const th = document.createElement('th');
      th.scope = 'col';
      th.className = columnClass(column);
      th.textContent = column.heading;
      return th;
    }));
  }

  // A requirement (lists of codes, one list for each alternative) keeps each
  // alternative together, so that a narrow table breaks it after an "or"
  // only.
  function fillCell(td, column, value, report) {
    if (column.number) {
      td.textContent = value === null ? report.noNumber : String(value);
      return;
    }
    const parts = Array.isArray(value)
      ? value.map((codes) => (codes.length > 0 ? codes.join(' ') : report.noRequirement))
      : [String(value)];
    parts.forEach((part, i) => {
      if (i > 0) {
        td.append(' or ');
      }
      const span = document.createElement('span');
      span.textContent = part;
      td.appendChild(span);
    });
  }

  function spoilerRow(entry, report) {
    const row = document.createElement('tr');
    if (entry.mark) {
      row.className = entry.mark;
    }
    for (const column of report.columns) {
      const td = document.createElement('td');
      td.className = columnClass(column);
      fillCell(td, column, entry[column.name], report);
      row.appendChild(td);
    }
    return row;
  }

  function showSpoiler(report) {
    fillSpoilerHead(report);
    byId('spoiler').tBodies[0].replaceChildren(...report.rows.map((entry) => spoilerRow(entry, report)));
    byId('playthrough-heading').textContent = report.playthroughHeading;
    ui.fillList(byId('playthrough'), report.playthrough);
  }

  function showSuccess(report, image, patch) {
    byId('seed-line').textContent = report.seedLine;
    byId('check-code').textContent = report.checkCode;
    offerDownload(byId('download'), image, report.outputName, 'Download ');
    offerDownload(byId('patch-download'), patch, report.patchName, 'Download the patch ');
    offerDownload(byId('spoiler-download'), new TextEncoder().encode(report.spoilerJson),
      report.spoilerName, 'Download the spoiler ');
    byId('share-link').value = links.shownLink(report.shareFragment);
    byId('race-line').textContent = report.raceLine;
    const raceCheck = byId('race-check');
    raceCheck.textContent = raceLine === null ? ''
      : links.engineText(Module._zidaza_race_check, raceLine, report.raceLine);
    raceCheck.hidden = raceCheck.textContent === '';
    showSpoiler(report);
    tracker.trackRun(report);
  }

  // Clears what the last result showed; a new layout is never shown by
  // accident, so the spoiler starts closed.
  function clearResult() {
    forgetDownloads();
    byId('spoiler-details').open = false;
    byId('copy-status').textContent = '';
    byId('announcement').textContent = '';
    byId('download').removeAttribute('href');
    byId('patch-download').removeAttribute('href');
    byId('spoiler-download').removeAttribute('href');
  }

  // Moves the focus to the result and, after the live region was cleared,
  // says it, so that the same result twice is still read out.
  function announce(report) {
    byId('result').hidden = false;
    (report.ok ? byId('download') : byId('result-title')).focus();
    if (report.ok) {
      setTimeout(() => {
        byId('announcement').textContent = report.seedLine + '. Check code ' + report.checkCode + '.';
      }, 50);
    }
  }

  function show(report, image, patch) {
    clearResult();
    if (!report.ok) {
      tracker.trackRun(null);
    }
    ui.fillList(byId('messages'), report.messages);
    const error = byId('error');
    error.textContent = report.error;
    error.hidden = report.ok;
    byId('success').hidden = !report.ok;
    if (report.ok) {
      showSuccess(report, image, patch);
    }
    announce(report);
  }

  byId('copy-link').addEventListener('click', () => ui.copy(byId('share-link').value, 'Link'));
  byId('copy-race-line').addEventListener('click', () =>
    ui.copy(byId('race-line').textContent, 'Race line'));

  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    if (!ready || !picked || running) {
      return;
    }
    running = true;
    update();
    const settings = {
      seedText: seedInput.value,
      moreUpgrades: moreUpgrades.checked,
      saveSeed: saveSeed.checked,
    };
    try {
      const { report, image, patch } = await randomize(picked, settings);
      show(report, image, patch);
    } finally {
      running = false;
      update();
    }
  });

  // Once the engine runs: the options of the last visit are ticked again.
  function start() {
    ready = true;
    restoreOptions();
  }

  // Once the link and the board are read: the seed box's note, and the
  // Randomize button.
  function showReady() {
    showSeedNote();
    update();
  }

  update();
  return { ready: () => ready, start, readLink, showReady };
})();
