/*
 * Rounds a length down to a short list of steps, then labels it in the user's locale with the unit
 * that suits its size.
 */
#include "capture/DistanceText.h"

#include <QLocale>

#include <cmath>

namespace vt::DistanceText {

double niceFloor(double x)
{
    if (!std::isfinite(x) || x <= 0)
        return 0;
    const double p = std::pow(10.0, std::floor(std::log10(x)));
    const double m = x / p * 1.000000001; // a hair above, so 0.3 stays 0.3
    // Largest step first, so the first hit is the longest: 420 has p 100 and m 4.2, which gives
    // 300.
    for (double step : { 7.5, 5.0, 3.0, 2.0, 1.5, 1.0 })
        if (m >= step)
            return p * step;
    return p;
}

Segment niceSegment(double atMostMetres, DistanceDisplayUnit unit)
{
    if (!std::isfinite(atMostMetres) || atMostMetres <= 0)
        return { 0, QString() };
    struct Step {
        double metres;
        const char* label;
    };
    Step large { 1000, "km" };
    Step small { 1, "m" };
    if (unit == DistanceDisplayUnit::imperial) {
        large = { 1609.344, "mi" };
        small = { 0.3048, "ft" };
    } else if (unit == DistanceDisplayUnit::nautical) {
        large = { 1852, "nmi" };
        small = { 0.3048, "ft" };
    }
    // Rounding happens in the chosen unit, not in metres: 1000 m in imperial is under a mile, so
    // 3280.8 ft becomes 3000 ft, or 914.4 m.
    const Step step = atMostMetres >= large.metres ? large : small;
    const double n = niceFloor(atMostMetres / step.metres);
    return { step.metres * n,
        QLocale().toString(n, 'f', QLocale::FloatingPointShortest) + QLatin1Char(' ')
            + QLatin1String(step.label) };
}

} // namespace vt::DistanceText
