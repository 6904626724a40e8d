#pragma once

// Where items without an output folder of their own go.

#include <QString>

// The output folder for items without one of their own, ending with "/":
// "convert/" beside the program when the user may write into it (a build, a
// per-user install); otherwise, as for a program installed for every user,
// the "Clipmill" folder in the user's videos folder, made when missing.
QString DefaultOutputFolder();

// The user's videos folder: XDG_VIDEOS_DIR of user-dirs.dirs, else ~/Videos.
QString VideosFolder();
