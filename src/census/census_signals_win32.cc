#include <windows.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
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
  std::array<wchar_t, kLongestPath> path{};
};

std::array<Slot, kTemporarySlots> g_slots;
// Taken by one exchange: the system calls the handler on a thread of its
// own for each event, so two quick presses may run it twice at once.
std::atomic<int> g_signal{0};

// The console streams are in text mode, where a newline is written as CR
// LF; the handler writes the bytes itself, so it writes them so too.
constexpr char kAtOnce[] =
    "zidaza-census: stopped at once by a second Ctrl-C; the temporary files were removed\r\n";

void remove_temporaries() {
  for (Slot& slot : g_slots) {
    if (slot.used.load()) {
      DeleteFileW(slot.path.data());
    }
  }
}

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: {
      const int signal = event == CTRL_C_EVENT ? SIGINT : SIGBREAK;
      if (int none = 0; g_signal.compare_exchange_strong(none, signal)) {
        return TRUE;
      }
      remove_temporaries();
      DWORD written = 0;
      WriteFile(GetStdHandle(STD_ERROR_HANDLE), kAtOnce, sizeof kAtOnce - 1, &written, nullptr);
      std::_Exit(1);
    }
    default:
      // The console is closing, or the user logging off: the system ends
      // the program when the handler returns, too soon to write the
      // figures, so only the temporary files are taken away.
      remove_temporaries();
      std::_Exit(static_cast<int>(core::ExitStatus::terminated));
  }
}

}  // namespace

void catch_stop_signals() {
  static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

int stop_signal() { return g_signal.load(); }

std::string stop_name(int signal) { return signal == SIGBREAK ? "Ctrl-Break" : "Ctrl-C"; }

core::ExitStatus partial_status(int) { return core::ExitStatus::interrupted; }

int remember_temporary(const std::filesystem::path& path) {
  const std::wstring& name = path.native();
  if (name.size() >= kLongestPath) {
    return -1;
  }
  for (std::size_t i = 0; i < g_slots.size(); ++i) {
    Slot& slot = g_slots[i];
    if (!slot.used.load()) {
      std::memcpy(slot.path.data(), name.c_str(), (name.size() + 1) * sizeof(wchar_t));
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
