#pragma once

#include "core/tobject.h"

#include <string>

// Picks output names under which no file exists yet.
class TOverwriteManager : public TObject
{
public:
    // The first name from Name on under which nothing exists: each pass puts
    // "_2" before the extension, so clip.mp4 becomes clip_2.mp4, then
    // clip_2_2.mp4.
    std::string UniqueName(const std::string& Name) const;
};

extern TOverwriteManager* GOverwriteManager;
