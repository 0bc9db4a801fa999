// The seed finder's search on several Web Workers at once: the seeds from a
// start, wrapping from 4294967295 to 1, are cut into blocks that the workers
// take in order, and the answers are put back in that order, so that the
// seed reported is the one a single search from the start would find. The
// workers are made of the finder's engine: the bulk engine built with
// WebAssembly's vector instructions (the text of #finder-engine) where the
// browser has them, else the seed-by-seed engine (#finder-engine-plain).
const search = (() => {
  const ALL_SEEDS = 4294967295;
  // Seeds a block: a few tens of milliseconds of a worker, so that progress
  // is smooth and little is searched past the seed found.
  const BLOCK = 8192;
  // Blocks handed to a worker ahead of the one it searches, so that it never
  // waits for the page between two.
  const AHEAD = 2;
  // The smallest module that uses a vector instruction: whether the browser
  // validates it is whether it has them.
  const VECTOR_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3,
    2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);
  const vectorInstructions = typeof WebAssembly === 'object' &&
    WebAssembly.validate(VECTOR_PROBE);
  let engineUrl = null;

  // The workers the browser would run at once, and so the most a search
  // starts.
  const cores = () => Math.max(1, navigator.hardwareConcurrency || 1);

  function workerUrl() {
    if (!engineUrl) {
      const script = ui.byId(vectorInstructions ? 'finder-engine' : 'finder-engine-plain');
      engineUrl = URL.createObjectURL(new Blob([script.textContent], { type: 'text/javascript' }));
    }
    return engineUrl;
  }

  const blockCount = Math.ceil(ALL_SEEDS / BLOCK);
  const seedsOf = (block) => Math.min(BLOCK, ALL_SEEDS - block * BLOCK);

  // Starts a search for the first seed from `start` that passes `filter`,
  // on `workers` workers (at most cores()). `on` is told, each once at most
  // but `progress`: progress(scanned, filter) as the seeds from the start
  // that are all looked at grow; found(reply) with the worker's answer, its
  // `scanned` counted from the start; none(filter); error(message) for a
  // filter the engine cannot read; failed(message) when a worker fails.
  // Returns stop(), which ends every worker at once; after an answer, the
  // workers are ended already and nothing more is told.
  function start({ filter, moreUpgrades, start: first, workers }, on) {
    const url = workerUrl();
    const count = Math.max(1, Math.min(cores(), Math.floor(workers) || cores()));
    // The blocks answered, and the lowest with a seed that passes.
    const answered = new Uint8Array(blockCount);
    let done = 0;
    let lowestFound = blockCount;
    let foundReply = null;
    let nextBlock = 0;
    let ended = false;
    const running = [];

    function stop() {
      ended = true;
      for (const entry of running.splice(0)) {
        entry.worker.terminate();
      }
    }

    function end(tell) {
      stop();
      tell();
    }

    function hand(entry) {
      while (entry.blocks.length < AHEAD && nextBlock < lowestFound) {
        const block = nextBlock++;
        entry.blocks.push(block);
        entry.worker.postMessage({ filter, moreUpgrades, block, count: seedsOf(block),
          from: (first - 1 + block * BLOCK) % ALL_SEEDS + 1 });
      }
      // A worker left only with blocks past a seed found has no more to do.
      if (entry.blocks.every((block) => block > lowestFound)) {
        entry.worker.terminate();
        running.splice(running.indexOf(entry), 1);
      }
    }

    function answer(entry, reply) {
      if (ended) {
        return;
      }
      if (reply.type === 'error') {
        end(() => on.error(reply.error));
        return;
      }
      entry.blocks.splice(entry.blocks.indexOf(reply.block), 1);
      answered[reply.block] = 1;
      if (reply.type === 'found' && reply.block < lowestFound) {
        lowestFound = reply.block;
        foundReply = reply;
        for (const other of running.slice()) {
          if (other !== entry) {
            hand(other);
          }
        }
      }
      const before = done;
      while (done < blockCount && answered[done] && done !== lowestFound) {
        ++done;
      }
      if (done === lowestFound && foundReply) {
        foundReply.scanned += done * BLOCK;
        end(() => on.found(foundReply));
      } else if (done === blockCount) {
        end(() => on.none(reply.filter));
      } else {
        if (done > before) {
          // Every block below `done` is a whole one.
          on.progress(done * BLOCK, reply.filter);
        }
        hand(entry);
      }
    }

    for (let i = 0; i < count; ++i) {
      const entry = { worker: new Worker(url), blocks: [] };
      running.push(entry);
      entry.worker.onmessage = (event) => answer(entry, event.data);
      entry.worker.onerror = (event) => {
        event.preventDefault();
        if (!ended) {
          end(() => on.failed(event.message || 'the worker failed'));
        }
      };
    }
    for (const entry of running.slice()) {
      hand(entry);
    }
    return stop;
  }

  return { start, cores, vectorInstructions };
})();
