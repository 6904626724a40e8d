#pragma once

// The paths a drop or the command line brings in, sorted into lists and files.

#include <QStringList>

#include <vector>

// What a drop onto the window, or the paths on the command line, bring in.
struct TDroppedPaths
{
    // List files (".zfl"), in the order given.
    QStringList Lists;
    // Files for the Add Files dialog: files given as they are, and from each
    // folder every file below it with a supported extension, sorted by path.
    QStringList Files;
    // Names given or found whose bytes are not valid text: no file of the
    // queue can be named by them (shown with a replacement character).
    std::vector<QString> Refused;
    // Files given by name that name nothing, and files given that hold no
    // bytes (nothing to convert): said rather than left out in silence.
    std::vector<QString> Missing;
    std::vector<QString> Empty;
};

// The extensions of a file dialog filter's first pattern list, lower case and
// without "*.": "Videos|*.mpg;*.AVI|All|*.*" gives mpg and avi.
std::vector<QString> FilterExtensions(const char* Filter);

// Sorts local paths into list files and files to add; folders are walked
// recursively (links to folders are not followed), and only their files whose
// extension is one of Extensions (compared case-blind) are taken. Names which
// are not valid text are listed in Refused, paths that name nothing in
// Missing, and empty files given by name in Empty.
TDroppedPaths ExpandDroppedPaths(const QStringList& Paths, const std::vector<QString>& Extensions);
