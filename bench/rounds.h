#pragma once

// Figures over the rounds of a benchmark whose contenders take turns: the
// series of one measure, the line that sums it up, and each round's order.

#include "median.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// The figures of one measure over the rounds, the first being the cold one.
struct TSeries
{
    std::vector<double> Values;
    int Failed = 0;

    void Add(double value)
    {
        if (std::isnan(value))
            ++Failed;
        else
            Values.push_back(value);
    }
    double Cold() const { return Values.empty() ? NAN : Values.front(); }
    // The figures after the cold one; the cold one when it is the only one.
    std::vector<double> WarmValues() const { return Values.size() > 1 ? std::vector<double>(Values.begin() + 1, Values.end()) : Values; }
    double Warm() const { return Median(WarmValues()); }
};

// Prints a series as one line, its label padded to the benchmark's column:
//   "  label  median M unit, cold C unit; target <= T unit: met"
// With Range, the warm figures' range follows the median, and a series with
// no figure says so instead of printing NaNs.
struct TReport
{
    int Width = 40;
    bool Range = false;

    void operator()(
        const std::string& label, const TSeries& series, double scale, const char* unit, int decimals, double target = NAN) const
    {
        const double median = series.Warm() * scale;
        if (Range) {
            const std::vector<double> warm = series.WarmValues();
            if (warm.empty()) {
                std::printf("  %-*s no successful run (%d failed)%s\n", Width, label.c_str(), series.Failed,
                    std::isnan(target) ? "" : "; target: missed");
                return;
            }
            const auto [low, high] = std::minmax_element(warm.begin(), warm.end());
            std::printf("  %-*s median %.*f %s (min-max %.*f-%.*f), cold %.*f %s", Width, label.c_str(), decimals, median, unit, decimals,
                *low * scale, decimals, *high * scale, decimals, series.Cold() * scale, unit);
        } else {
            std::printf(
                "  %-*s median %.*f %s, cold %.*f %s", Width, label.c_str(), decimals, median, unit, decimals, series.Cold() * scale, unit);
        }
        if (!std::isnan(target))
            std::printf("; target <= %g %s: %s", target, unit, median <= target ? "met" : "MISSED");
        if (series.Failed)
            std::printf(" [%d runs failed]", series.Failed);
        std::printf("\n");
    }
};

// The contenders in the order they take their turns in a round: a different
// one goes first each round.
template<typename T> std::vector<T> Turns(std::vector<T> contenders, int round)
{
    std::rotate(contenders.begin(), contenders.begin() + round % int(contenders.size()), contenders.end());
    return contenders;
}
