#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <string>

#include "census/census_signals.h"

namespace zidaza::census {
namespace {

constexpr std::size_t kLongestPath = 4096;

struct Slot {
  // Set only once `path` is whole, and cleared before it changes, so that
  // the handler never reads half a name.
  std::atomic<bool> used{false};
  std::array<char, kLongestPath> path{};
};

std::array<Slot, kTemporarySlots> g_slots;
// Taken by one exchange, so that of two signals that reach two threads at
// the same moment one is the first and the other the second.
std::atomic<int> g_signal{0};

constexpr char kAtOnce[] =
    "zidaza-census: stopped at once by a second signal; the temporary files were removed\n";

extern "C" void on_stop_signal(int signal) {
  if (int none = 0; g_signal.compare_exchange_strong(none, signal)) {
    return;
  }
  // Only async-signal-safe calls from here: unlink, write and _exit.
  for (Slot& slot : g_slots) {
    if (slot.used.load()) {
      unlink(slot.path.data());
    }
  }
  const ssize_t written = write(STDERR_FILENO, kAtOnce, sizeof kAtOnce - 1);
  static_cast<void>(written);
  _exit(1);
}

}  // namespace

void catch_stop_signals() {
  static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  // A signal that comes while the handler runs waits for it, so that a
  // quick pair is still counted as first and second.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    sigaddset(&action.sa_mask, signal);
  }
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal, &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

int stop_signal() { return g_signal.load(); }

std::string stop_name(int signal) { return strsignal(signal); }

core::ExitStatus partial_status(int signal) {
  switch (signal) {
    case SIGHUP:
      return core::ExitStatus::hung_up;
    case SIGTERM:
      return core::ExitStatus::terminated;
    default:
      return core::ExitStatus::interrupted;
  }
}

int remember_temporary(const std::filesystem::path& path) {
  const std::string& name = path.native();
  if (name.size() >= kLongestPath) {
    return -1;
  }
  for (std::size_t i = 0; i < g_slots.size(); ++i) {
    Slot& slot = g_slots[i];
    if (!slot.used.load()) {
      std::memcpy(slot.path.data(), name.c_str(), name.size() + 1);
      slot.used.store(true);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void forget_temporary(int slot) {
  if (slot >= 0 && slot < kTemporarySlots) {
    g_slots[static_cast<std::size_t>(slot)].used.store(false);
  }
}

}  // namespace zidaza::census
