// The threads of a census and of a list: the one place that starts them, so
// that a thread the system will not start is reported the same way by both.
#ifndef ZIDAZA_CENSUS_CENSUS_WORKERS_H
#define ZIDAZA_CENSUS_CENSUS_WORKERS_H

#include <atomic>
#include <chrono>
#include <functional>

#include "core/result.h"

namespace zidaza::census {

// Runs work(0) to work(count - 1), each on a thread of its own, and returns
// once all of them have ended. Meanwhile the calling thread calls `tick()`
// (when given) every `period`; `tick` may set `stop`, which the work is to
// look at often, so that a stop is prompt; the threads not started by then
// are not started. When the
// system will not start a thread (a process limit, no memory), `stop` is
// set, the threads started are waited for, and it fails with the message
// "cannot start thread 3 of 8: Resource temporarily unavailable".
core::Status run_workers(unsigned count, const std::function<void(unsigned)>& work,
                         std::atomic<bool>& stop, const std::function<void()>& tick = {},
                         std::chrono::milliseconds period = std::chrono::milliseconds(50));

}  // namespace zidaza::census

#endif  // ZIDAZA_CENSUS_CENSUS_WORKERS_H
