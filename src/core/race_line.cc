/*
 * Turns a seed, the more-upgrades option and a check code into one line of text, and reads such a
 * line back. Reading splits the text into words, checks the fixed ones by their distance from the
 * end, and passes the seed and code words to strict readers; one mismatch gives nullopt, never a
 * half-filled result. The words are views into the caller's text and are used only during the
 * call.
 */
#include "core/race_line.h"

#include <algorithm>
#include <vector>

#include "core/seed.h"
#include "core/spoiler_rows.h"

namespace zidaza::core {
namespace {

// The words of `text` between blanks and tabs.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) {
      break;
    }
    const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
    words.push_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

// The seed of a race line's seed word: an optional minus sign and at most
// ten digits, in the signed range or up to 4294967295 without a sign.
std::optional<std::uint32_t> seed_of(std::string_view word) {
  const bool negative = word.starts_with('-');
  const std::string_view digits = negative ? word.substr(1) : word;
  // Ten digits hold 4294967295 and keep the sum far below 2^64, so it cannot wrap; leading zeros
  // count towards the ten.
  if (digits.empty() || digits.size() > 10) {
    return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (magnitude == 0 || (negative && magnitude > 0x80000000U) || magnitude > 0xFFFFFFFFU) {
    return std::nullopt;
  }
  // Subtracted in 64 bits, where 2^32 fits: "-5" gives 4294967296 - 5 = 4294967291, which
  // signed_seed shows as -5 again.
  return static_cast<std::uint32_t>(negative ? (std::uint64_t{1} << 32) - magnitude : magnitude);
}

// Eight digits of four bits fill the 32 bits exactly, so a shorter or longer word is refused;
// "000000fF" gives 255.
std::optional<std::uint32_t> code_of(std::string_view word) {
  if (word.size() != 8) {
    return std::nullopt;
  }
  std::uint32_t code = 0;
  for (const char c : word) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
    if (digit < 0) {
      return std::nullopt;
    }
    code = code << 4 | static_cast<std::uint32_t>(digit);
  }
  return code;
}

}  // namespace

std::string race_line(std::uint32_t seed, engine::MoreUpgrades more_upgrades,
                      std::uint32_t check_code) {
  return "zidaza " + std::to_string(signed_seed(seed)) +
         (more_upgrades == engine::MoreUpgrades::on ? " u" : "") + ", check code " +
         check_code_text(check_code);
}

std::optional<RaceLine> read_race_line(std::string_view text) {
  std::vector<std::string_view> words = words_of(text);
  // "zidaza SEED [u], check code CODE": the comma ends the seed's part.
  if (words.size() < 5 || words.size() > 6 || words[0] != "zidaza") {
    return std::nullopt;
  }
  // Counted from the end, this is "42," among five words and "u," among six.
  std::string_view last_of_seed = words[words.size() - 4];
  if (!last_of_seed.ends_with(',') || words[words.size() - 3] != "check" ||
      words[words.size() - 2] != "code") {
    return std::nullopt;
  }
  // The comma comes off in place, so that the seed or the "u" can be read bare below.
  words[words.size() - 4] = last_of_seed.substr(0, last_of_seed.size() - 1);
  RaceLine line;
  if (words.size() == 6) {
    if (words[2] != "u") {
      return std::nullopt;
    }
    line.more_upgrades = engine::MoreUpgrades::on;
  }
  const std::optional<std::uint32_t> seed = seed_of(words[1]);
  const std::optional<std::uint32_t> code = code_of(words.back());
  if (!seed || !code) {
    return std::nullopt;
  }
  line.seed = *seed;
  line.check_code = *code;
  return line;
}

}  // namespace zidaza::core
