#pragma once

#include <string>

class QWidget;

// The system's folder chooser, opened over owner with the given title and,
// when initialFolder is not empty, on that folder. Returns the chosen
// folder's path, or an empty string when the user cancelled or the place
// has no path in the file system.
std::string BrowseForFolder(QWidget* owner, const std::string& title, const std::string& initialFolder);
