// What the page links to and keeps between visits, through the engine
// alone: it reads a fragment or a stored text (zidaza_state) and writes
// every fragment (a run's share fragment, the board's, the kept options)
// and the finder's filter; this module only hands texts and numbers across
// and puts a fragment on the page's own address.
const links = (() => {
  function cString(text) {
    const length = Module.lengthBytesUTF8(text) + 1;
    const pointer = Module._malloc(length);
    Module.stringToUTF8(text, pointer, length);
    return pointer;
  }

  // Calls the engine's `call` with each of `texts` as a C string and
  // returns the text it gives.
  function engineText(call, ...texts) {
    const pointers = texts.map(cString);
    const text = Module.UTF8ToString(call(...pointers));
    pointers.forEach((pointer) => Module._free(pointer));
    return text;
  }

  // Calls the engine's `call` with each of `texts` as a C string and
  // returns the number it gives.
  function engineNumber(call, ...texts) {
    const pointers = texts.map(cString);
    const value = call(...pointers);
    pointers.forEach((pointer) => Module._free(pointer));
    return value;
  }

  // What a fragment or a text the page stored gives: a share link's seed
  // and options, and the tracker's board (zidaza_state). The engine alone
  // reads these texts, the address's and the stored ones alike.
  function readState(text) {
    return JSON.parse(engineText(Module._zidaza_state, text || ''));
  }

  // The fragment of a run of `seed` (1 to 4294967295) with its options.
  function shareFragment(seed, moreUpgrades, saveSeed) {
    return Module.UTF8ToString(Module._zidaza_share_fragment(seed, moreUpgrades ? 1 : 0,
      saveSeed ? 1 : 0));
  }

  // The options as the page keeps them between visits.
  function optionsFragment(moreUpgrades, saveSeed) {
    return Module.UTF8ToString(Module._zidaza_options_fragment(moreUpgrades ? 1 : 0,
      saveSeed ? 1 : 0));
  }

  // The fragment of a board: { runFragment, held, checked, hints }.
  function boardFragment(board) {
    return engineText(Module._zidaza_board_fragment, JSON.stringify(board));
  }

  // The filter that the finder's fields write, given their values in the
  // order the engine takes them (zidaza_filter).
  function filterText(values) {
    return engineText(Module._zidaza_filter, ...values);
  }

  // The page's own address with `fragment` (the engine's) as its fragment.
  function pageLink(fragment) {
    const url = new URL(location.href);
    url.hash = fragment;
    return url.href;
  }

  // Whether the page was opened from a file: its address is a path of this
  // machine, which means nothing to whoever receives a link.
  const fromFile = location.protocol === 'file:';

  // The link that the page shows and copies: its own address with
  // `fragment`, or for a page opened from a file the fragment alone, with
  // its "#", which any copy of the page takes after its own address.
  function shownLink(fragment) {
    const url = new URL(location.href);
    url.hash = fragment;
    return fromFile ? url.hash : url.href;
  }

  // What the page keeps is written as a link's fragment is, and read back
  // as one (readState).
  function stored(key) {
    try {
      return localStorage.getItem(key);
    } catch {
      return null;
    }
  }

  function store(key, text) {
    try {
      localStorage.setItem(key, text);
    } catch {
      // A browser that keeps nothing still runs the page.
    }
  }

  return { engineText, engineNumber, readState, shareFragment, optionsFragment, boardFragment, filterText,
    pageLink, shownLink, fromFile, stored, store };
})();
