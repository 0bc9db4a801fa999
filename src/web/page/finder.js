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
  // The seeds that the running search has looked at, as last told.
  let scanned = null;

  // The fields written as one filter: the engine writes it
  // (zidaza_filter), and says what each condition means when it reads it.
  function composeFilter() {
    if (!Module.calledRun) {
      return;
    }
    filterInput.value = links.filterText(fields.map((id) => byId(id).value.trim()));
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
    byId('finder-link').value = link;
    byId('finder-found').hidden = false;
    finish('Seed ' + reply.found.seed + ' passes ' + reply.filter + ': ' +
      reply.found.spheres + ' spheres, after ' + count(reply.scanned) +
      (reply.scanned === 1 ? ' seed' : ' seeds') + ' looked at.');
  }

  findButton.addEventListener('click', () => {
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
    stopSearch = search.start({ filter: filterInput.value, moreUpgrades: byId('more-upgrades').checked,
      start: randomSeed(), workers: Number(workersInput.value) }, {
      progress(looked, filter) {
        scanned = looked;
        const seconds = (Date.now() - started) / 1000;
        status.textContent = 'Searching for ' + filter + ': ' + count(looked) +
          ' seeds looked at' + (seconds > 0 ? ', ' + count(Math.round(looked / seconds)) +
          ' a second' : '') + '…';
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
