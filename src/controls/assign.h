#pragma once

// The first step of the controls' property setters.

#include <utility>

// Stores value in field and tells whether that changed it, so that a setter
// repaints and notifies only for a new value.
template<typename T, typename U> bool Assign(T& field, U&& value)
{
    if (field == value)
        return false;
    field = std::forward<U>(value);
    return true;
}
