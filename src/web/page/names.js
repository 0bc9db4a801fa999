// The names a player brings: a names file, picked once, read by the engine
// (zidaza_names) from its bytes, kept in localStorage as its text and read
// again on the next visit, until the player forgets it. The engine's
// report gives the label of every key item, location and group (its own
// words when no names are held), which the tracker shows as text; the
// engine holds the names for the hints, rebuilt at once, and for the
// spoiler of every later run.
const names = (() => {
  const byId = ui.byId;
  const NAMES_KEY = 'zidaza-names';
  let report = null;
  let changed = () => {};

  // Hands `bytes` (a Uint8Array) of a file of `size` bytes to the engine,
  // and returns its report.
  function read(bytes, size) {
    const pointer = Module._malloc(Math.max(bytes.length, 1));
    Module.HEAPU8.set(bytes, pointer);
    const text = Module.UTF8ToString(Module._zidaza_names(pointer, bytes.length, size));
    Module._free(pointer);
    return JSON.parse(text);
  }

  function show(status) {
    byId('names-status').textContent = status;
    byId('names-forget').hidden = !report.named;
    changed();
  }

  function forgetStored() {
    try {
      localStorage.removeItem(NAMES_KEY);
    } catch {
      // Nothing was kept.
    }
  }

  // Takes the names kept on an earlier visit, if any.
  function start() {
    report = JSON.parse(Module.UTF8ToString(Module._zidaza_names(0, 0, 0)));
    const kept = links.stored(NAMES_KEY);
    let status = '';
    if (kept !== null) {
      const bytes = new TextEncoder().encode(kept);
      report = read(bytes, bytes.length);
      status = report.ok ? 'Your names are shown, as kept from an earlier visit.'
        : 'The names kept from an earlier visit could not be read: ' + report.error +
          '. Pick the file again.';
    }
    const template = Module.UTF8ToString(Module._zidaza_names_template());
    const link = byId('names-template');
    link.href = URL.createObjectURL(new Blob([template], { type: 'application/json' }));
    show(status);
  }

  byId('names-file').addEventListener('change', async () => {
    const input = byId('names-file');
    const file = input.files[0];
    input.value = '';
    if (!file || !report) {
      return;
    }
    let bytes;
    try {
      // The engine refuses a file over its bound by the size alone.
      bytes = new Uint8Array(await file.slice(0, Module._zidaza_names_limit()).arrayBuffer());
    } catch (error) {
      show('The file could not be read: ' + error.message);
      return;
    }
    report = read(bytes, file.size);
    if (!report.ok) {
      show(file.name + ' was not taken: ' + report.error + '.');
      return;
    }
    links.store(NAMES_KEY, new TextDecoder().decode(bytes));
    show('Names taken from ' + file.name + ': the tracker and the hints show them, and so does ' +
      'the spoiler from the next run.');
  });

  byId('names-forget').addEventListener('click', () => {
    report = JSON.parse(Module.UTF8ToString(Module._zidaza_forget_names()));
    forgetStored();
    show('Your names are forgotten: zidaza\'s numbers are shown again, in the tracker and the ' +
      'hints, and in the spoiler from the next run.');
  });

  // The label and note of a key item, a location and a group, as the
  // engine gave them.
  const keyItem = (code) => report.keyItems.find((entry) => entry.code === code);
  const location = (index) => report.locations[index];
  const group = (number) => report.groups.find((entry) => entry.group === number);

  // `onChange` is called whenever the names change.
  function watch(onChange) {
    changed = onChange;
  }

  // Whether the player's names are held.
  const named = () => Boolean(report && report.named);

  return { start, keyItem, location, group, named, watch };
})();
