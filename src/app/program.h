#pragma once

// The program: application object, splash, main window, message loop.
int RunProgram(int argc, char** argv);
