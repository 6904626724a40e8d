#pragma once

#include <QString>

#include <string>
#include <vector>

// The rules by which one queue item becomes one encoder run. They need no
// list and no window: the runner and anything else that converts use them.

// The output folder for items without one of their own; empty means
// "convert/" beside the program. Nothing sets it.
extern std::string GlobalSavePath;

// The encoder: "bin/ffmpeg" beside the program.
std::string EncoderPath();

// The folder an item's output goes to, ending with "/": the item's own folder
// (SavePath), else GlobalSavePath, else "convert/" beside the program.
std::string OutputFolderOf(const QString& SavePath);

// The output's file name: the source's file-name part with Ext (without the
// dot) in place of its extension.
std::string OutputNameOf(const std::string& Source, const std::string& Ext);

// Relative paths are taken from the current folder, so that no name can reach
// the encoder looking like an option or a protocol.
std::string AbsolutePath(const std::string& Path);

// The encoder's argument vector: the encoder, -i, the source, the profile's
// parameters split into words as a shell splits them, the output.
std::vector<std::string> EncoderArguments(
    const std::string& Encoder, const std::string& Source, const std::string& Params, const std::string& Output);

// The same run as one string, for the record and the failed-start box:
// "encoder" -i "source" params "output".
std::string EncoderCommandLine(const std::string& Encoder, const std::string& Source, const std::string& Params, const std::string& Output);
