// Starts the page once the engine runs: the options of the last visit, the
// link's seed, options and board, or else the board of the last visit; and
// reads a link given to the open page.
(() => {
  let started = false;
  function start() {
    if (started) {
      return;
    }
    started = true;
    // A page opened from a file says that its links are fragments alone.
    for (const element of document.querySelectorAll('.file-note')) {
      element.hidden = !links.fromFile;
    }
    run.start();
    const linked = links.readState(location.hash);
    run.readLink(linked);
    if (!tracker.readLink(linked)) {
      tracker.readStoredBoard();
    }
    names.start();
    tracker.start();
    run.showReady();
    finder.start();
  }
  document.addEventListener('zidaza-ready', start);
  if (run.ready()) {
    start();
  }

  window.addEventListener('hashchange', () => {
    if (!started) {
      return;
    }
    const linked = links.readState(location.hash);
    run.readLink(linked);
    tracker.readLink(linked);
  });
})();
