/*
 * Turns byte counts, durations and shutter times into display text. Byte counts go through
 * byteText to one of three formatters, which share the unit tables but differ in locale use,
 * largest unit and the point where they move to the next unit. Units are decimal, in steps of
 * 1000. Durations and shutter times that are missing, not positive or NaN give an empty string.
 */
#include "library/FieldTexts.h"

#include "library/Saturating.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>

namespace vt::FieldTexts {

namespace {

// Both arrays are indexed by the same unit number, so they must keep equal length and order.
constexpr const char* kUnits[] = { "KB", "MB", "GB", "TB", "PB", "EB" };
constexpr int kDecimals[] = { 0, 1, 2, 2, 2, 2 };
constexpr int kLastUnit = 5;
constexpr int kLastInfoPaneUnit = 2;

// Whether a value shown at a unit's decimals would read 1000 or more.
bool roundsToThousand(double value, int unit)
{
    // Tests the rounded value, so that 999,500 bytes become "1 MB" and not "1000 KB".
    const double scale = std::pow(10.0, kDecimals[unit]);
    return std::abs(std::round(value * scale) / scale) >= 1000;
}

// Drops the zeros after the decimal point, and the point when nothing follows it.
QString withoutTrailingZeros(QString number, const QString& point)
{
    // Without this check a whole number such as "100" would lose its own zeros. "1.50" becomes
    // "1.5" and "2.00" becomes "2".
    if (!number.contains(point))
        return number;
    while (number.endsWith(QLatin1Char('0')))
        number.chop(1);
    if (number.endsWith(point))
        number.chop(point.size());
    return number;
}

QString listBytes(qint64 bytes)
{
    const QLocale locale;
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    // The absolute value lets negative counts scale through the units like positive ones.
    if (std::llabs(bytes) < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : locale.toString(bytes) + QStringLiteral(" bytes");
    double value = double(bytes) / 1000;
    int unit = 0;
    while (unit < kLastUnit && roundsToThousand(value, unit)) {
        value /= 1000;
        ++unit;
    }
    const QString number = locale.toString(value, 'f', kDecimals[unit]);
    return withoutTrailingZeros(number, locale.decimalPoint()) + QLatin1Char(' ')
        + QLatin1String(kUnits[unit]);
}

QString infoPaneBytes(qint64 bytes)
{
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    double value = double(bytes) / 1000;
    int unit = 0;
    // Stops at GB, so larger sizes show as thousands of GB. Trailing zeros stay, unlike in the
    // other two styles.
    while (unit < kLastInfoPaneUnit && roundsToThousand(value, unit)) {
        value /= 1000;
        ++unit;
    }
    return QLocale().toString(value, 'f', kDecimals[unit]) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

QString tileBytes(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    double value = double(bytes) / 1000;
    int unit = 0;
    // One limit serves every unit here: 999.6 MB becomes "1 GB", while listBytes keeps it as
    // "999.6 MB".
    while (unit < kLastUnit && value >= 999.5) {
        value /= 1000;
        ++unit;
    }
    // QString::number ignores the locale, which is why the point passed below is a fixed ".".
    const QString number = QString::number(value, 'f', kDecimals[unit]);
    return withoutTrailingZeros(number, QStringLiteral(".")) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

} // namespace

qint64 roundedSaturating(double value)
{
    // Halves round away from zero: 2.5 gives 3.
    return saturating<qint64>(std::round(value));
}

QString byteText(qint64 bytes, ByteStyle style)
{
    switch (style) {
    case ByteStyle::list:
        return listBytes(bytes);
    case ByteStyle::infoPane:
        return infoPaneBytes(bytes);
    case ByteStyle::tile:
        break;
    }
    return tileBytes(bytes);
}

QString durationText(std::optional<double> seconds, DurationStyle style)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!seconds || !(*seconds > 0))
        return {};
    const double value = *seconds;
    if (style == DurationStyle::tile && !std::isfinite(value))
        return {};
    // From 9.95 on, tenths would round to 10.0, so whole seconds take over. 3.52 gives 35 tenths
    // and "0:03.5"; 3.04 gives 30, which falls through to "0:03".
    if (value < 9.95) {
        const qint64 tenths = roundedSaturating(value * 10);
        if (tenths % 10 != 0)
            return QString::asprintf("0:%04.1f", double(tenths) / 10);
    }
    // Minutes run on past 59 in this style: 3725 seconds give "62:05".
    if (style == DurationStyle::minutes) {
        const qint64 n = roundedSaturating(value);
        return QString::asprintf(
            "%lld:%02lld", static_cast<long long>(n / 60), static_cast<long long>(n % 60));
    }
    // Rounding comes before the split, so 59.6 carries over to "1:00". 3725 gives "1:02:05".
    const double whole = std::round(value);
    // Keeps the cast below within range; infinity ends here as well.
    if (!(whole < 9.2e18))
        return QStringLiteral("—"); // beyond whole seconds in 64 bits
    const long long s = static_cast<long long>(whole);
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

QString shutterText(double seconds)
{
    if (!(seconds > 0))
        return {};
    // Shown as the nearest whole fraction: 0.004 gives "1/250 s".
    if (seconds < 1)
        return QStringLiteral("1/") + QString::number(roundedSaturating(1 / seconds)) + QStringLiteral(" s");
    // printf's "%g": at most six significant digits, no trailing zeros.
    return QString::asprintf("%g s", seconds);
}

QString annotationsSizeText(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("None");
    if (bytes == 1)
        return QStringLiteral("1 byte");
    // The exact count is kept, without scaling to larger units.
    return QLocale().toString(bytes) + QStringLiteral(" bytes");
}

} // namespace vt::FieldTexts
