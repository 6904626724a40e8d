#pragma once

// The folder chooser of the Add Files and Item Property dialogs.

#include <QString>

class QWidget;

// The system's folder chooser, opened over owner with the given title and,
// when initialFolder is not empty, on that folder. Returns the chosen
// folder's path, or an empty string when the user cancelled or the place
// has no path in the file system.
QString BrowseForFolder(QWidget* owner, const QString& title, const QString& initialFolder);
