// Draw sources for tests of the engine's steps.
#ifndef ZIDAZA_TESTS_SUPPORT_SCRIPTED_DRAWS_H
#define ZIDAZA_TESTS_SUPPORT_SCRIPTED_DRAWS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/glibc_random.h"

namespace zidaza::testing {

// Hands out the given draws in order and records how many were taken; a draw
// beyond the script fails the test and yields 0.
class ScriptedDraws {
 public:
  explicit ScriptedDraws(std::vector<std::int32_t> script) : script_(std::move(script)) {}

  std::int32_t next() {
    if (taken_ >= script_.size()) {
      ADD_FAILURE() << "more draws than the " << script_.size() << " scripted";
      ++taken_;
      return 0;
    }
    return script_[taken_++];
  }

  std::size_t taken() const { return taken_; }

 private:
  std::vector<std::int32_t> script_;
  std::size_t taken_ = 0;
};

// The run's generator, counting its draws and remembering them.
class RecordingDraws {
 public:
  explicit RecordingDraws(std::uint32_t seed) : generator_(seed) {}

  std::int32_t next() {
    const std::int32_t value = generator_.next();
    drawn_.push_back(value);
    return value;
  }

  const std::vector<std::int32_t>& drawn() const { return drawn_; }

 private:
  engine::GlibcRandom generator_;
  std::vector<std::int32_t> drawn_;
};

}  // namespace zidaza::testing

#endif  // ZIDAZA_TESTS_SUPPORT_SCRIPTED_DRAWS_H
