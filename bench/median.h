#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// The middle of the figures (the mean of the two middle ones for an even
// count); NaN for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
