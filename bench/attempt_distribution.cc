/*
 * Boils attempt counts down to one summary, either measured or predicted. The measured path sorts
 * a copy of the list and reads percentiles off it by rank; the predicted path solves the geometric
 * distribution for them. A prediction leaves runs and max at zero.
 */
#include "bench/attempt_distribution.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zidaza::bench {
namespace {

// Nearest rank: the entry that `percent` in 100 of the sorted list reach.
std::int32_t percentile(const std::vector<std::int32_t>& sorted, std::int64_t percent) {
  const auto n = static_cast<std::int64_t>(sorted.size());
  // Adding 99 rounds the division up: 50 percent of 5 runs gives 349 / 100 = 3, the third entry.
  // The list must not be empty.
  const std::int64_t rank = std::max<std::int64_t>(1, (percent * n + 99) / 100);
  return sorted[static_cast<std::size_t>(rank - 1)];
}

// The smallest attempt count that runs reach with probability `share` or
// more: the least a with 1 - (1 - rate)^a >= share.
std::int32_t geometric_quantile(double accept_rate, double share) {
  // The 1e-9 keeps rounding error from lifting a whole quotient to the next count: rate 0.5 and
  // share 0.75 give 2, not 3.
  const double a = std::ceil(std::log1p(-share) / std::log1p(-accept_rate) - 1e-9);
  return static_cast<std::int32_t>(std::max(1.0, a));
}

}  // namespace

AttemptSummary summarize_attempts(std::span<const std::int32_t> attempts) {
  AttemptSummary summary;
  if (attempts.empty()) {
    return summary;
  }
  std::vector<std::int32_t> sorted(attempts.begin(), attempts.end());
  std::sort(sorted.begin(), sorted.end());
  std::int64_t total = 0;
  std::int64_t long_runs = 0;
  for (const std::int32_t a : sorted) {
    total += a;
    long_runs += a > LONG_RUN_ATTEMPTS ? 1 : 0;
  }
  summary.runs = static_cast<std::int64_t>(sorted.size());
  summary.mean = static_cast<double>(total) / static_cast<double>(summary.runs);
  summary.median = percentile(sorted, 50);
  summary.p90 = percentile(sorted, 90);
  summary.p99 = percentile(sorted, 99);
  summary.max = sorted.back();
  summary.long_share = static_cast<double>(long_runs) / static_cast<double>(summary.runs);
  // The inverse of the mean: counts 1 and 3 give 2 / 4 = 0.5.
  summary.accept_rate = static_cast<double>(summary.runs) / static_cast<double>(total);
  return summary;
}

AttemptSummary geometric_attempts(double accept_rate) {
  AttemptSummary summary;
  summary.mean = 1 / accept_rate;
  summary.median = geometric_quantile(accept_rate, 0.5);
  summary.p90 = geometric_quantile(accept_rate, 0.9);
  summary.p99 = geometric_quantile(accept_rate, 0.99);
  // A run is long exactly when its first 300 attempts all fail.
  summary.long_share = std::pow(1 - accept_rate, LONG_RUN_ATTEMPTS);
  summary.accept_rate = accept_rate;
  return summary;
}

}  // namespace zidaza::bench
