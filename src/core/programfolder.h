#pragma once

// The program's folder, which holds the catalogue and the encoder.

#include <QString>

// The folder of the program file, ending with "/". Tests point it elsewhere.
QString ProgramFolder();
void SetProgramFolderForTesting(const QString& folder);
