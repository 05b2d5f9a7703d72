#pragma once

#include "capture/UnitsPrefs.h"

#include <QString>

#include <array>

namespace vt {

// The spans a loupe level can show: the distance its reference side covers,
// from 7.5 m to 4,000 km. No state.
namespace LoupeZoom {

inline constexpr int stepCount = 36;
inline constexpr int lastIndex = stepCount - 1;

const std::array<double, stepCount>& stepsMeters();
double step(int index); // the index held in 0…35

// The step nearest the span by logarithm; the lower one on a tie.
int nearestIndex(double meters);

// The lowest step that covers at least `metersAcross170` (what 170 points of
// the main map show), so the outer level never magnifies the main map; 35
// when no step up to 34 does.
int floorIndex(double metersAcross170);

// The readout of a level: the longest round distance that fits in 100 points
// of a picture whose `labelSide` points cover the step.
QString distanceText(int index, double labelSide, DistanceDisplayUnit unit);

} // namespace LoupeZoom
} // namespace vt
