#pragma once

#include "core/tobject.h"

#include <set>
#include <string>

// Picks output names under which no file exists yet.
class TOverwriteManager : public TObject
{
public:
    // The first name from Name on under which nothing exists and nothing is
    // reserved: each pass puts "_2" before the extension, so clip.mp4 becomes
    // clip_2.mp4, then clip_2_2.mp4.
    std::string UniqueName(const std::string& Name) const;

    // An encoder may not have made its output yet while another item picks a
    // name: items converting side by side reserve theirs from their start to
    // their end. The same file under another spelling ("a/./b") is the same
    // reservation.
    void Reserve(const std::string& Name);
    void Release(const std::string& Name);

private:
    bool Reserved(const std::string& Name) const;

    std::set<std::string> FReserved;
};

extern TOverwriteManager* GOverwriteManager;
