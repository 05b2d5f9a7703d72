/*
 * Translates between spans in metres and indices into one ascending table of 36 steps, which the
 * two index searches scan and the readout reads through a clamped lookup.
 */
#include "map/LoupeZoom.h"

#include "capture/DistanceText.h"

#include <algorithm>
#include <cmath>

namespace vt::LoupeZoom {

const std::array<double, stepCount>& stepsMeters()
{
    static const std::array<double, stepCount> steps { 7.5, 10, 15, 20, 30, 50, 75, 100, 150, 200, 300, 500,
        750, 1000, 1500, 2000, 3000, 5000, 7500, 10000, 15000, 20000, 30000, 50000, 75000, 100000, 150000,
        200000, 300000, 500000, 750000, 1000000, 1500000, 2000000, 3000000, 4000000 };
    return steps;
}

double step(int index)
{
    return stepsMeters()[std::size_t(std::clamp(index, 0, lastIndex))];
}

int nearestIndex(double meters)
{
    // Logarithms compare ratios: 12.3 m goes to 15 (1.22 times) although 10 is closer in metres
    // (1.23 times). A zero or negative span beats no distance and gives index 0.
    const double wanted = std::log(meters);
    int best = 0;
    double bestDistance = INFINITY;
    for (int i = 0; i < stepCount; ++i) {
        const double d = std::fabs(std::log(stepsMeters()[std::size_t(i)]) - wanted);
        // A span halfway between two steps (to rounding) takes the lower one.
        if (d < bestDistance - 1e-12) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int floorIndex(double metersAcross170)
{
    for (int i = 0; i < lastIndex; ++i) {
        if (stepsMeters()[std::size_t(i)] >= metersAcross170)
            return i;
    }
    return lastIndex;
}

QString distanceText(int index, double labelSide, DistanceDisplayUnit unit)
{
    // Scales the step to 100 points: 1000 m across a 200-point side is 500 m.
    return DistanceText::niceSegment(step(index) / labelSide * 100, unit).label;
}

} // namespace vt::LoupeZoom
