#pragma once

#include <cstring>
#include <string>

// Takes "name value" at argv[i] into `value` and steps past both; false,
// leaving i, when argv[i] is another option or the value is missing.
inline bool Argument(int& i, int argc, char** argv, const char* name, std::string& value)
{
    if (std::strcmp(argv[i], name) != 0 || i + 1 >= argc)
        return false;
    value = argv[++i];
    return true;
}
