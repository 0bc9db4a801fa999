// The small harness of the node tests: named checks that report "ok" or
// "not ok" with the failure's stack, and a count of the failures at the end.

const results = [];

// Throws `message` unless `condition` holds.
export function expect(condition, message) {
  if (!condition) {
    throw new Error(message);
  }
}

// Runs `body` (it may be async) as the check `title` and reports how it went;
// a failure does not stop the checks after it.
export async function check(title, body) {
  try {
    await body();
    results.push(true);
    console.log(`ok - ${title}`);
  } catch (error) {
    results.push(false);
    console.log(`not ok - ${title}\n  ${String(error.stack || error).split('\n').join('\n  ')}`);
  }
}

// Prints how many checks passed and failed, and returns the number failed.
export function report() {
  const failed = results.filter((ok) => !ok).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  return failed;
}
