#pragma once

// The user's choices over a profile: quality, picture size, frame rate, audio,
// speed and extra encoder words, and the encoder parameters they make.

#include <QString>
#include <QStringList>

// What a user changes of a base profile. Zero everywhere keeps the profile
// as it is.
struct TProfileSettings
{
    // -2 smallest file, -1 smaller file, 0 as the profile, 1 better picture,
    // 2 best picture: each step about a third fewer or more bits.
    int Quality = 0;
    // The picture's lines at most (2160, 1440, 1080, 720, 480, 360); 0 keeps
    // the source's size.
    int Lines = 0;
    // Frames a second at most (60, 50, 30, 25, 24); 0 keeps the source's.
    int FrameRate = 0;
    // The audio bitrate in kb/s; 0 keeps the profile's, NoAudio drops the audio.
    int AudioKbps = 0;
    // -1 faster, 0 as the profile, 1 slower for a smaller file.
    int Speed = 0;
    // More encoder words, split as the catalogue's parameters are.
    QString Extra;

    static constexpr int NoAudio = -1;

    bool operator==(const TProfileSettings&) const = default;
};

// Which of the settings a base profile can take: an audio profile has no
// picture, a stream copy no quality, a lossless audio encoder no bitrate.
struct TProfileScope
{
    bool Quality = false;
    bool Size = false; // also the frame rate
    bool AudioRate = false;
    bool NoAudio = false; // a video profile whose audio can be dropped
    bool Speed = false;
};
TProfileScope ScopeOf(const QString& BaseParams);

// The encoder parameters of BaseParams with Settings applied; a setting the
// profile cannot take is left out. Extra words are appended, unchecked:
// RefusedWord tells whether they may be.
QString ApplySettings(const QString& BaseParams, const TProfileSettings& Settings);

// Why these encoder words cannot stand in a profile, naming the word: one
// that makes the encoder read another input, overwrite or keep a file, or
// write somewhere other than the item's output. Empty when none does.
QString RefusedWord(const QStringList& Words);

// The scale filter that fits a picture inside Lines lines (the long side
// inside Lines × 16/9), keeping its aspect and orientation, never enlarging
// it, with even sides.
QString FitFilter(int Lines);
