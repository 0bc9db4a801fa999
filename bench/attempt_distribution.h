// How many placement attempts runs take: the figures of a measured list, and
// the same figures for attempts that succeed independently at a fixed rate.
#ifndef ZIDAZA_BENCH_ATTEMPT_DISTRIBUTION_H
#define ZIDAZA_BENCH_ATTEMPT_DISTRIBUTION_H

#include <cstdint>
#include <span>

namespace zidaza::bench {

// Runs longer than this count as the rare long ones.
inline constexpr std::int32_t LONG_RUN_ATTEMPTS = 300;

// The spread of attempts per placement. A percentile p is the smallest count
// that at least p in 100 runs stay within.
struct AttemptSummary {
  std::int64_t runs = 0;
  double mean = 0;
  std::int32_t median = 0;
  std::int32_t p90 = 0;
  std::int32_t p99 = 0;
  std::int32_t max = 0;
  // The share of runs with more than LONG_RUN_ATTEMPTS attempts.
  double long_share = 0;
  // Accepted attempts per attempt made: runs over the sum of all attempts.
  double accept_rate = 0;
};

// Summarizes the attempt counts of `attempts` (each at least 1). An empty
// list gives all zeros.
AttemptSummary summarize_attempts(std::span<const std::int32_t> attempts);

// The same figures, no maximum, for runs whose attempts are each accepted
// with probability `accept_rate` (0 to 1, exclusive), independently.
AttemptSummary geometric_attempts(double accept_rate);

}  // namespace zidaza::bench

#endif  // ZIDAZA_BENCH_ATTEMPT_DISTRIBUTION_H
