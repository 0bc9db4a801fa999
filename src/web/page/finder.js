// The seed finder's panel: its fields written as a filter by the engine,
// and a search on as many Web Workers as the browser runs at once, or as
// the user asks for (search.js), which reports its progress as numbers.
const finder = (() => {
  const byId = ui.byId;
  const fields = ['finder-spheres-op', 'finder-spheres', 'finder-item', 'finder-item-not',
    'finder-item-where', 'finder-key', 'finder-key-sphere'];
  const filterInput = byId('finder-filter');
  const findButton = byId('find-seed');
  const stopButton = byId('stop-finding');
  const status = byId('finder-status');
  const errorBox = byId('finder-error');
  const workersInput = byId('finder-workers');
  // Ends the running search's workers, or null.
  let stopSearch = null;
  // The seeds of the sample for the estimate: a few tens of milliseconds.
  const SAMPLE = 2000;
  // The seeds that the running search has looked at, as last told.
  let scanned = null;

  const note = byId('finder-note');
  // The conditions of the box that the fields cannot show, in the filter's
  // own words, kept after the fields' conditions.
  let rest = '';

  // The box's filter as the engine reads it for the form
  // (zidaza_read_filter): the fields it gives, what they cannot show, and
  // whether a search may start.
  function readBox() {
    return JSON.parse(links.engineText(Module._zidaza_read_filter, filterInput.value));
  }

  // A filter that no seed passes is refused as soon as it is written.
  function showReading(reading, typedInBox) {
    const refused = reading.readable ? !reading.ok : typedInBox && filterInput.value.trim() !== '';
    errorBox.textContent = refused ? reading.error : '';
    errorBox.hidden = !refused;
    note.textContent = reading.unshown;
  }

  // The fields written as one filter: the engine writes it
  // (zidaza_filter), and says what each condition means when it reads it.
  function composeFilter() {
    if (!Module.calledRun) {
      return;
    }
    filterInput.value = links.filterText([...fields.map((id) => byId(id).value.trim()), rest]);
    showReading(readBox(), false);
  }
  for (const id of fields) {
    byId(id).addEventListener('input', composeFilter);
  }

  workersInput.max = String(search.cores());
  workersInput.placeholder = 'all ' + search.cores();
  if (!search.vectorInstructions) {
    const note = document.createElement('p');
    note.className = 'hint';
    note.id = 'finder-engine-note';
    note.textContent = 'This browser lacks WebAssembly\'s vector instructions: the search ' +
      'makes its layouts one seed at a time, more slowly.';
    status.before(note);
  }

  // The box, edited by hand, sets the fields, and says what they cannot
  // show.
  filterInput.addEventListener('input', () => {
    if (!Module.calledRun) {
      return;
    }
    const reading = readBox();
    if (reading.readable) {
      fields.forEach((id, i) => {
        byId(id).value = reading.fields[i];
      });
      rest = reading.rest;
    }
    showReading(reading, true);
  });

  function finish(text) {
    if (stopSearch) {
      stopSearch();
      stopSearch = null;
    }
    findButton.disabled = false;
    stopButton.disabled = true;
    status.textContent = text;
  }

  const count = (n) => n.toLocaleString('en-US');

  function found(reply) {
    const seed = byId('seed');
    seed.value = String(reply.found.seed);
    byId('more-upgrades').checked = reply.found.moreUpgrades;
    // The seed box's note follows its text.
    seed.dispatchEvent(new Event('input', { bubbles: true }));
    const link = links.pageLink(links.shareFragment(reply.found.value, reply.found.moreUpgrades,
      byId('save-seed').checked));
    history.replaceState(null, '', link);
    byId('finder-race-line').textContent = reply.found.raceLine;
    byId('finder-link').value = links.shownLink(links.shareFragment(reply.found.value,
      reply.found.moreUpgrades, byId('save-seed').checked));
    byId('finder-copy-status').textContent = '';
    byId('finder-found').hidden = false;
    finish('Seed ' + reply.found.seed + ' passes ' + reply.filter + ': ' +
      reply.found.spheres + ' spheres, after ' + count(reply.scanned) +
      (reply.scanned === 1 ? ' seed' : ' seeds') + ' looked at.');
  }

  byId('finder-copy-race-line').addEventListener('click', () =>
    ui.copy(byId('finder-race-line').textContent, 'Race line', 'finder-copy-status'));
  byId('finder-copy-link').addEventListener('click', () =>
    ui.copy(byId('finder-link').value, 'Link', 'finder-copy-status'));

  findButton.addEventListener('click', () => {
    // A filter that cannot be read, or that no seed passes, starts no search.
    const reading = readBox();
    if (!reading.ok) {
      byId('finder-found').hidden = true;
      errorBox.textContent = reading.error;
      errorBox.hidden = false;
      status.textContent = reading.readable ? 'No seed can pass this filter.'
        : 'The filter cannot be read.';
      return;
    }
    if (stopSearch) {
      stopSearch();
    }
    errorBox.hidden = true;
    byId('finder-found').hidden = true;
    findButton.disabled = true;
    stopButton.disabled = false;
    const started = Date.now();
    scanned = null;
    status.textContent = 'Searching…';
    const start = randomSeed();
    const upgrades = byId('more-upgrades').checked;
    // A sample of seeds apart from the search's gives the pass rate before
    // any match (zidaza_filter_sample).
    const sample = { looked: SAMPLE, passed: links.engineNumber((text) =>
      Module._zidaza_filter_sample(text, upgrades ? 1 : 0, start, SAMPLE), filterInput.value) };
    const progressText = (filter, looked) => links.engineText((text) =>
      Module._zidaza_search_progress(text, looked, (Date.now() - started) / 1000, sample.looked,
        sample.passed), filter);
    stopSearch = search.start({ filter: filterInput.value, moreUpgrades: upgrades, start,
      workers: Number(workersInput.value) }, {
      progress(looked, filter) {
        scanned = looked;
        status.textContent = progressText(filter, looked);
      },
      found,
      none(filter) {
        finish('No seed passes ' + filter + '.');
      },
      error(message) {
        errorBox.textContent = message;
        errorBox.hidden = false;
        finish('The filter cannot be read.');
      },
      failed(message) {
        finish('The search stopped: ' + message + '.');
      },
    });
  });

  stopButton.addEventListener('click', () => {
    finish('Stopped' + (scanned !== null ? ' after ' + count(scanned) + ' seeds.' : '.'));
  });

  // Once the engine runs: fields typed in before are written as a filter.
  function start() {
    if (fields.some((id) => byId(id).value.trim() !== '')) {
      composeFilter();
    }
  }

  return { start };
})();
