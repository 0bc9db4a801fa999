// The seed-finding worker's loop, appended to the finder's engine: told a
// filter, the more upgrades option and a seed to start from, it asks the
// engine a batch of seeds at a time, reports its progress after each batch,
// and reports the first seed that passes, a filter it cannot read, or that
// no seed passes. A new message starts a new search; the page ends the
// worker to stop it.
'use strict';
(function () {
  // Seeds a batch: a few tens of milliseconds, so that progress is smooth.
  const BATCH = 2000;
  const ALL_SEEDS = 4294967295;
  let engineReady = Boolean(Module.calledRun);
  const waiting = [];
  const previous = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = () => {
    engineReady = true;
    if (previous) {
      previous();
    }
    for (const job of waiting.splice(0)) {
      job();
    }
  };
  let current = 0;

  function search(job, filter, moreUpgrades, start) {
    const length = Module.lengthBytesUTF8(filter) + 1;
    const text = Module._malloc(length);
    Module.stringToUTF8(filter, text, length);
    let next = start;
    let scanned = 0;
    const step = () => {
      if (job !== current) {
        Module._free(text);
        return;
      }
      const reply = JSON.parse(Module.UTF8ToString(
        Module._zidaza_find(text, moreUpgrades ? 1 : 0, next, BATCH)));
      if (!reply.ok) {
        Module._free(text);
        postMessage({ type: 'error', error: reply.error });
        return;
      }
      scanned += reply.scanned;
      next = reply.next;
      if (reply.found) {
        Module._free(text);
        postMessage({ type: 'found', found: reply.found, scanned, filter: reply.filter });
      } else if (scanned >= ALL_SEEDS) {
        Module._free(text);
        postMessage({ type: 'none', scanned, filter: reply.filter });
      } else {
        postMessage({ type: 'progress', scanned, filter: reply.filter });
        setTimeout(step, 0);
      }
    };
    step();
  }

  self.onmessage = (event) => {
    const job = ++current;
    const { filter, moreUpgrades, start } = event.data;
    const run = () => search(job, String(filter), Boolean(moreUpgrades), Number(start));
    if (engineReady || Module.calledRun) {
      run();
    } else {
      waiting.push(run);
    }
  };
})();
