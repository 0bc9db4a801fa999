// A seed-finding worker's loop, appended to the finder's engine: told a
// block of seeds (a filter, the more upgrades option, the block's number,
// its first seed and how many seeds it holds), it asks the engine for the
// first seed of the block that passes, and reports it, that none of the
// block passes, or a filter it cannot read. Blocks are searched in the order
// they come; the page hands out the blocks, puts the answers in order, and
// ends the worker when it needs no more of it.
'use strict';
(function () {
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
  // The filter of the last block, kept in the engine's memory for the next.
  let filterText = null;
  let filterAt = 0;

  function search(block) {
    if (block.filter !== filterText) {
      if (filterAt) {
        Module._free(filterAt);
      }
      const length = Module.lengthBytesUTF8(block.filter) + 1;
      filterAt = Module._malloc(length);
      Module.stringToUTF8(block.filter, filterAt, length);
      filterText = block.filter;
    }
    const reply = JSON.parse(Module.UTF8ToString(
      Module._zidaza_find(filterAt, block.moreUpgrades ? 1 : 0, block.from, block.count)));
    if (!reply.ok) {
      postMessage({ type: 'error', block: block.block, error: reply.error });
    } else {
      postMessage({ type: reply.found ? 'found' : 'done', block: block.block, found: reply.found,
        scanned: reply.scanned, filter: reply.filter });
    }
  }

  self.onmessage = (event) => {
    const { filter, moreUpgrades, block, from, count } = event.data;
    const run = () => search({ filter: String(filter), moreUpgrades: Boolean(moreUpgrades),
      block: Number(block), from: Number(from), count: Number(count) });
    if (engineReady || Module.calledRun) {
      run();
    } else {
      waiting.push(run);
    }
  };
})();
