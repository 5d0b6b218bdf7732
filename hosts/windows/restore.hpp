// What the program changed on the console and the serial port, put back also
// when Ctrl-C, Ctrl-Break, closing the console window, logging off or a
// shutdown ends the run.
#pragma once

namespace meldor {

enum class RestoreSlot { cursor = 0, serial_port = 1 };

// A function that puts back one change. The handler of console events runs
// on a thread of its own while the program goes on, so it must be safe to
// call at any moment and more than once.
using Restorer = void (*)();

// From now on an end by a console event calls `restore`; forget_restorer
// undoes that.
void remember_restorer(RestoreSlot slot, Restorer restore);
void forget_restorer(RestoreSlot slot);

// Installs the handler of the console events: it calls what is remembered,
// then the process ends (Ctrl-C and Ctrl-Break with the status
// STATUS_CONTROL_C_EXIT, as the system's own handler ends it).
void install_restoring_console_handler();

// Takes that handler away again, at the end of a run, when everything is
// back: from then on a console event ends the process without running it.
void remove_restoring_console_handler();

}  // namespace meldor
