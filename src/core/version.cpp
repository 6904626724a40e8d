/*
 * Returns the version text that the build's CLIPMILL_VERSION macro supplies.
 */
#include "core/version.h"

const char* ProgramVersion()
{
    return CLIPMILL_VERSION;
}
