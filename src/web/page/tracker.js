// The tracker: the board a player keeps (the key items held, the locations
// checked, the hints taken) shown against the engine's table, and the
// hints of the run shown on the page.
const tracker = (() => {
  const byId = ui.byId;
  // The engine gives its table once (zidaza_tracker: the key items, each
  // location's group and requirement as codes, and the locations reachable
  // with each set of held key items); the board is what the player keeps:
  // the key items held, the locations checked and the hints taken, with the
  // run they belong to, in the fragment and, as the same text, in
  // localStorage. The engine writes that text (zidaza_board_fragment) and
  // reads it back (zidaza_state).
  const BOARD_KEY = 'zidaza-board';
  const board = { held: new Set(), checked: new Set(), hints: [], run: '', runFragment: '' };
  let table = null;
  // The run shown, for its hints: its key ("42u"), hints and share fragment.
  let tracked = null;

  // The fragment's state, as last read.
  let linked = null;

  // Takes the board of a read state (readState).
  function takeBoard(state) {
    board.held = new Set(state.held);
    board.checked = new Set(state.checked);
    board.hints = state.hints;
    board.run = state.run;
    board.runFragment = state.runFragment;
  }

  function boardHoldsAny() {
    return board.held.size > 0 || board.checked.size > 0 || board.hints.length > 0;
  }

  // Takes the link's state (readState of the fragment), and its board when
  // it holds one; returns whether it did. The hints taken belong to the run
  // of the fragment's seed.
  function readLink(state) {
    linked = state;
    if (!state.board) {
      return false;
    }
    takeBoard(state);
    renderBoard();
    links.store(BOARD_KEY, boardFragment());
    return true;
  }

  // Takes the board of the last visit; what an earlier page kept as JSON is
  // kept again as this page keeps it.
  function readStoredBoard() {
    const text = links.stored(BOARD_KEY);
    if (text !== null) {
      const state = links.readState(text);
      takeBoard(state);
      if (state.earlierForm) {
        links.store(BOARD_KEY, state.rewritten);
      }
    }
  }

  // The board as a fragment: the share fragment of the run shown, or else of
  // the link's seed, or else of the board's run; then the board.
  function boardFragment() {
    const runFragment = tracked ? tracked.fragment
      : linked && linked.runFragment !== '' ? linked.runFragment : board.runFragment;
    return links.boardFragment({
      runFragment, held: [...board.held], checked: [...board.checked], hints: board.hints,
    });
  }

  function saveBoard() {
    const fragment = boardFragment();
    links.store(BOARD_KEY, fragment);
    const link = links.pageLink(fragment);
    if (link !== location.href) {
      history.replaceState(null, '', link);
    }
    byId('tracker-link').value = links.shownLink(fragment);
  }

  function heldMask() {
    return table.keyItems.reduce((mask, code, k) => (board.held.has(code) ? mask | (1 << k) : mask), 0);
  }

  function toggle(id, labelText, onChange) {
    const label = document.createElement('label');
    label.className = 'check';
    const input = document.createElement('input');
    input.type = 'checkbox';
    input.id = id;
    input.addEventListener('change', () => onChange(input.checked));
    const span = document.createElement('span');
    span.append(...labelText);
    label.append(input, span);
    return label;
  }

  // A names file's note, after the label it belongs to.
  function noteOf(entry) {
    const note = document.createElement('span');
    note.className = 'name-note';
    note.textContent = entry.note === '' ? '' : ' ' + entry.note;
    return note;
  }

  // A key item's toggle shows its code, or the label its name gives it.
  function heldLabel(code) {
    const entry = names.keyItem(code);
    return names.named() ? [entry.label, noteOf(entry)] : [ui.hiddenText('Key item '), String(code)];
  }

  function buildHeldToggles() {
    byId('held-toggles').replaceChildren(...table.keyItems.map((code) =>
      toggle('held-' + code, heldLabel(code), (on) => {
        if (on) {
          board.held.add(code);
        } else {
          board.held.delete(code);
        }
        boardChanged();
      })));
  }

  function locationItem(location) {
    const item = document.createElement('li');
    item.className = 'loc';
    item.id = 'loc-' + location.index;
    item.dataset.index = String(location.index);
    const input = document.createElement('input');
    input.type = 'checkbox';
    input.id = 'checked-' + location.index;
    input.setAttribute('aria-describedby', 'state-' + location.index);
    input.addEventListener('change', () => {
      if (input.checked) {
        board.checked.add(location.index);
      } else {
        board.checked.delete(location.index);
      }
      boardChanged();
    });
    const label = document.createElement('label');
    label.htmlFor = input.id;
    const entry = names.location(location.index);
    label.append(entry.label, noteOf(entry), ui.hiddenText(' checked'));
    const state = document.createElement('span');
    state.className = 'state';
    state.id = 'state-' + location.index;
    item.append(input, label, state);
    return item;
  }

  function buildLocations() {
    const groups = [...new Set(table.locations.map((location) => location.group))];
    byId('tracker-groups').replaceChildren(...groups.map((group) => {
      const section = document.createElement('section');
      section.className = 'loc-group';
      section.setAttribute('aria-labelledby', 'group-' + group);
      const heading = document.createElement('h3');
      heading.id = 'group-' + group;
      const entry = names.group(group);
      heading.append(entry.label, noteOf(entry));
      const list = document.createElement('ul');
      list.className = 'locations';
      list.append(...table.locations.filter((location) => location.group === group).map(locationItem));
      section.append(heading, list);
      return section;
    }));
  }

  function buildHintChoices() {
    byId('hint-item').replaceChildren(...table.keyItems.map((code) => {
      const option = document.createElement('option');
      option.value = String(code);
      option.textContent = names.keyItem(code).label;
      return option;
    }));
  }

  // The requirement (lists of codes, one list for each alternative) as the
  // spoiler shows it, each held key item in it marked.
  function needsText(requires) {
    const needs = document.createElement('span');
    needs.className = 'needs';
    requires.forEach((codes, alternative) => {
      if (alternative > 0) {
        needs.append(' or ');
      }
      if (codes.length === 0) {
        needs.append(table.noRequirement);
      }
      codes.forEach((code, i) => {
        if (i > 0) {
          needs.append(' ');
        }
        if (board.held.has(code)) {
          const have = document.createElement('span');
          have.className = 'have';
          have.append(String(code), ui.hiddenText(' (held)'));
          needs.append(have);
        } else {
          needs.append(String(code));
        }
      });
    });
    return needs;
  }

  function symbol(text) {
    const span = document.createElement('span');
    span.className = 'symbol';
    span.setAttribute('aria-hidden', 'true');
    span.textContent = text + ' ';
    return span;
  }

  function renderLocation(location, reachable) {
    const item = byId('loc-' + location.index);
    const checked = board.checked.has(location.index);
    item.dataset.state = reachable ? 'reachable' : 'blocked';
    item.className = 'loc ' + (reachable ? 'reachable' : 'blocked') + (checked ? ' checked' : '');
    byId('checked-' + location.index).checked = checked;
    const state = byId('state-' + location.index);
    if (reachable) {
      state.replaceChildren(symbol('●'), 'reachable');
    } else {
      state.replaceChildren(symbol('✕'), 'needs ', needsText(location.requires));
    }
  }

  function renderSummary(reachable) {
    const total = table.locations.length;
    const open = table.locations.filter((l) => reachable.has(l.index) && !board.checked.has(l.index)).length;
    const blocked = table.locations.filter((l) => !reachable.has(l.index)).length;
    byId('tracker-summary').textContent = board.checked.size + ' of ' + total +
      ' locations checked, ' + open + ' reachable and unchecked, ' + blocked + ' not yet reachable.';
  }

  // The Hints panel as the engine reads it against the board
  // (zidaza_hints): the texts of the hints taken, the next key item hint's
  // id, and for each key item whether where it lies may be asked; each
  // button's text says why when it gives nothing more.
  let panel = null;

  function renderHints() {
    const count = board.hints.length;
    byId('hints-taken').textContent = 'Hints taken: ' + count + '.';
    byId('hints').hidden = !tracked;
    byId('hints-none').hidden = Boolean(tracked);
    panel = null;
    if (!tracked) {
      return;
    }
    panel = JSON.parse(links.engineText(Module._zidaza_hints, JSON.stringify({
      runFragment: tracked.fragment, held: [...board.held], checked: [], hints: board.hints,
    })));
    ui.fillList(byId('hint-list'), panel.taken);
    const next = byId('hint-next');
    next.disabled = panel.next === null;
    next.textContent = panel.nextLabel;
    const where = byId('hint-where');
    const chosen = panel.where.find((hint) => hint.item === Number(byId('hint-item').value));
    where.disabled = !chosen || !chosen.open;
    where.textContent = chosen ? chosen.label : '';
  }

  function renderBoard() {
    if (!table) {
      return;
    }
    for (const code of table.keyItems) {
      byId('held-' + code).checked = board.held.has(code);
    }
    const reachable = new Set(table.reachable[heldMask()]);
    for (const location of table.locations) {
      renderLocation(location, reachable.has(location.index));
    }
    renderSummary(reachable);
    renderHints();
    byId('tracker-link').value = links.shownLink(boardFragment());
  }

  function boardChanged() {
    renderBoard();
    saveBoard();
  }

  // Takes a hint that the panel offers: its id, as the engine gave it.
  function takeHint(id) {
    if (!tracked || id === undefined || id === null) {
      return;
    }
    board.hints.push(id);
    boardChanged();
  }

  // A run shown on the page gives the tracker its hints; the hints taken
  // are kept while the run's seed and options stay the same.
  function trackRun(report) {
    tracked = report && report.ok ? {
      key: report.run,
      hints: report.hints,
      fragment: report.shareFragment,
    } : null;
    if (tracked && board.run !== tracked.key) {
      board.hints = [];
      board.run = tracked.key;
    }
    if (tracked) {
      board.runFragment = tracked.fragment;
    }
    renderBoard();
    if (tracked && boardHoldsAny()) {
      saveBoard();
    }
  }

  function startTracker() {
    if (table) {
      return;
    }
    table = JSON.parse(Module.UTF8ToString(Module._zidaza_tracker()));
    buildHeldToggles();
    buildLocations();
    buildHintChoices();
    renderBoard();
  }

  // New names relabel the board as it stands, and its hints.
  names.watch(() => {
    if (table) {
      buildHeldToggles();
      buildLocations();
      buildHintChoices();
      renderBoard();
    }
  });

  byId('hint-next').addEventListener('click', () => takeHint(panel && panel.next));
  byId('hint-where').addEventListener('click', () => {
    const code = Number(byId('hint-item').value);
    const where = panel && panel.where.find((hint) => hint.item === code && hint.open);
    takeHint(where && where.id);
  });
  byId('hint-item').addEventListener('change', renderHints);

  // Reset asks first: it clears the key items held and the locations
  // checked, and the hints taken stay counted, as they belong to the run.
  const resetDialog = byId('reset-dialog');
  byId('tracker-reset').addEventListener('click', () => {
    const count = board.hints.length;
    byId('reset-hints').textContent = count === 0 ? 'No hint has been taken.'
      : 'The ' + (count === 1 ? 'hint' : count + ' hints') + ' taken stay counted.';
    resetDialog.showModal();
  });
  byId('reset-cancel').addEventListener('click', () => resetDialog.close());
  byId('reset-confirm').addEventListener('click', () => {
    resetDialog.close();
    board.held = new Set();
    board.checked = new Set();
    if (tracked) {
      board.run = tracked.key;
      board.runFragment = tracked.fragment;
    }
    boardChanged();
  });
  byId('copy-tracker-link').addEventListener('click', () =>
    ui.copy(byId('tracker-link').value, 'Board link', 'tracker-copy-status'));

  return { readLink, readStoredBoard, start: startTracker, trackRun };
})();
