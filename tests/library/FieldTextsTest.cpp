/*
 * Checks the texts made for byte counts, durations and shutter times, and the rounding that stops
 * at the limits of qint64. Each part is a table of inputs with the expected text for every style,
 * so one row shows where the styles differ. Byte texts follow the default locale, which the first
 * loop switches for each row and the test puts back before the later tables run.
 */
#include "library/FieldTexts.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vt {
namespace {

using FieldTexts::ByteStyle;
using FieldTexts::DurationStyle;

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The styles side by side where they differ, and the edges they share.
TEST(FieldTextsTest, StylesAgainstEachOther)
{
    // Holds the default locale as it was on entry, so it must be made before the first row changes
    // it.
    const QLocale saved;
    struct Bytes {
        const char* locale;
        qint64 bytes;
        const char* list;
        const char* infoPane;
        const char* tile;
    };
    // Rounding picks the unit: 999499 stays 999 KB, but 999500 rounds to 1000 KB and so becomes 1
    // MB. The tile style gives 999500000 as 1 GB, while the others keep a decimal and change only
    // at 999950000. The infoPane style goes no higher than GB, and the tile style keeps its
    // decimal point under de_DE.
    const Bytes bytes[] = {
        { "en_US", 0, "Zero KB", "0 bytes", "Zero KB" },
        { "en_US", 1, "1 byte", "1 byte", "1 byte" },
        { "en_US", 999, "999 bytes", "999 bytes", "999 bytes" },
        { "en_US", -5, "-5 bytes", "-5 bytes", "-5 bytes" },
        { "en_US", -5000, "-5 KB", "-5000 bytes", "-5000 bytes" },
        { "en_US", 1000, "1 KB", "1 KB", "1 KB" },
        { "en_US", 999499, "999 KB", "999 KB", "999 KB" },
        { "en_US", 999500, "1 MB", "1.0 MB", "1 MB" },
        { "en_US", 1234567, "1.2 MB", "1.2 MB", "1.2 MB" },
        { "en_US", 999500000, "999.5 MB", "999.5 MB", "1 GB" },
        { "en_US", 999949999, "999.9 MB", "999.9 MB", "1 GB" },
        { "en_US", 999950000, "1 GB", "1.00 GB", "1 GB" },
        { "en_US", 1234567890, "1.23 GB", "1.23 GB", "1.23 GB" },
        { "en_US", 1234567890123, "1.23 TB", "1,234.57 GB", "1.23 TB" },
        { "en_US", kMax, "9.22 EB", "9,223,372,036.85 GB", "9.22 EB" },
        { "de_DE", 1234567, "1,2 MB", "1,2 MB", "1.2 MB" },
        { "de_DE", 1000000, "1 MB", "1,0 MB", "1 MB" },
        { "de_DE", 1234567890123, "1,23 TB", "1.234,57 GB", "1.23 TB" },
    };
    for (const Bytes& c : bytes) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(FieldTexts::byteText(c.bytes, ByteStyle::list), QString::fromUtf8(c.list)) << c.bytes;
        EXPECT_EQ(FieldTexts::byteText(c.bytes, ByteStyle::infoPane), QString::fromUtf8(c.infoPane))
            << c.bytes;
        EXPECT_EQ(FieldTexts::byteText(c.bytes, ByteStyle::tile), QString::fromUtf8(c.tile)) << c.bytes;
    }
    QLocale::setDefault(saved);

    struct Duration {
        std::optional<double> seconds;
        const char* minutes;
        const char* tile;
    };
    // Below ten seconds a tenth is shown unless it rounds away: 9.94 gives 0:09.9, but 9.95 gives
    // 0:10. Huge values stop at the qint64 maximum, which is 153722867280912930 minutes and 7
    // seconds.
    const Duration durations[] = {
        { std::nullopt, "", "" },
        { 0, "", "" },
        { -3, "", "" },
        { std::nan(""), "", "" },
        { -kInfinity, "", "" },
        { 0.04, "0:00", "0:00" },
        { 0.05, "0:00.1", "0:00.1" },
        { 9.94, "0:09.9", "0:09.9" },
        { 9.95, "0:10", "0:10" },
        { 59.5, "1:00", "1:00" },
        { 3599.49, "59:59", "59:59" },
        { 3599.5, "60:00", "1:00:00" },
        { 3725, "62:05", "1:02:05" },
        { 9.2e18, "153333333333333333:20", "—" },
        { 1e30, "153722867280912930:07", "—" },
        { kInfinity, "153722867280912930:07", "" },
    };
    for (const Duration& c : durations) {
        // The -99 only labels a missing duration in failure messages.
        const double shown = c.seconds.value_or(-99);
        EXPECT_EQ(FieldTexts::durationText(c.seconds), QString::fromUtf8(c.minutes)) << shown;
        EXPECT_EQ(FieldTexts::durationText(c.seconds, DurationStyle::tile), QString::fromUtf8(c.tile))
            << shown;
    }

    struct Rounding {
        double value;
        qint64 rounded;
        const char* shutter;
    };
    // Halves round away from zero, so 2.5 gives 3 and -0.5 gives -1. Below one second the shutter
    // shows the rounded reciprocal: 1 / 0.3 is 3.33, hence 1/3 s.
    const Rounding roundings[] = {
        { 0.5, 1, "1/2 s" },
        { 0.004, 0, "1/250 s" },
        { 0.3, 0, "1/3 s" },
        { 1e-300, 0, "1/9223372036854775807 s" },
        { 1, 1, "1 s" },
        { 2.5, 3, "2.5 s" },
        { 1234567.0, 1234567, "1.23457e+06 s" },
        { -0.5, -1, "" },
        { 0, 0, "" },
        { std::nan(""), 0, "" },
        { 1e19, kMax, "1e+19 s" },
        { -1e19, kMin, "" },
    };
    for (const Rounding& c : roundings) {
        EXPECT_EQ(FieldTexts::roundedSaturating(c.value), c.rounded) << c.value;
        EXPECT_EQ(FieldTexts::shutterText(c.value), QString::fromUtf8(c.shutter)) << c.value;
    }
}

} // namespace
} // namespace vt
