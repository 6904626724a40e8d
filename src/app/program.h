#pragma once

#include <cstdint>
#include <functional>

// The program: application object, splash, main window, message loop.
// Returns when the main window has closed.
int RunProgram(int argc, char** argv);

// Start-up up to the message loop: shows the splash window for at least
// minimumMs from just after it is shown, builds mainDlg while the splash
// stays visible, then destroys the splash. The main window is not shown yet.
void StartProgram(uint32_t minimumMs = 1000);

// Handles events until tick() has moved by at least ms from its value at
// the call; the difference is taken unsigned, so a wrap of the counter
// neither lengthens nor shortens the wait.
void WaitHandlingEvents(uint32_t ms, const std::function<uint32_t()>& tick);
