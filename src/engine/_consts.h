#pragma once

// The queue items' records, under the unit name the window's code knows them by.

#include "core/queueitem.h"
