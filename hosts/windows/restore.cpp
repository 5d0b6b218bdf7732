#include "hosts/windows/restore.hpp"

#include <windows.h>

#include <atomic>

namespace meldor {

namespace {

std::atomic<Restorer> restorers[2];

BOOL WINAPI restore_at_console_event(DWORD event) {
  for (std::atomic<Restorer>& slot : restorers) {
    if (const Restorer restore = slot.exchange(nullptr); restore != nullptr) {
      restore();
    }
  }
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    ::ExitProcess(STATUS_CONTROL_C_EXIT);  // as the system's own handler ends it
  }
  return FALSE;  // closing the window, logging off, a shutdown: the system ends it
}

}  // namespace

void remember_restorer(RestoreSlot slot, Restorer restore) {
  restorers[static_cast<int>(slot)] = restore;
}

void forget_restorer(RestoreSlot slot) { restorers[static_cast<int>(slot)] = nullptr; }

void install_restoring_console_handler() {
  ::SetConsoleCtrlHandler(restore_at_console_event, TRUE);
}

void remove_restoring_console_handler() {
  ::SetConsoleCtrlHandler(restore_at_console_event, FALSE);
}

}  // namespace meldor
