// Parses arbitrary texts as recorded dates, offsets, PDF dates and ISO 6709 positions.
#include "capture/CaptureClock.h"
#include "capture/CaptureDates.h"
#include "library/VideoDetails.h"
#include "platform/InternetDate.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void checkOffset(const std::optional<QString>& offset)
{
    static const QRegularExpression shape(QStringLiteral("^[+-](0\\d|1[0-4]):[0-5]\\d$"));
    if (offset && !shape.match(*offset).hasMatch())
        std::abort();
}

void checkClock(const QString& clock)
{
    if (clock.size() != 19 || !vt::CaptureClock::parser().date(clock)
        || vt::CaptureClock::normalized(clock) != std::optional<QString>(clock))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto clock = vt::CaptureClock::normalized(text))
        checkClock(*clock);
    checkOffset(vt::CaptureClock::offsetText(text));
    if (const auto split = vt::CaptureClock::splitDateWithOffset(text)) {
        checkClock(split->clock);
        checkOffset(split->offset);
    }
    if (const auto pdf = vt::CaptureDates::pdfDate(text)) {
        checkClock(pdf->clock);
        checkOffset(pdf->offset);
    }
    for (const bool fraction : { false, true }) {
        if (const auto instant = vt::InternetDate::parse(text, fraction); instant && !instant->isValid())
            std::abort();
    }
    if (const auto position = vt::VideoDetails::iso6709(text)) {
        if (std::abs(position->lat) > 90 || std::abs(position->lon) > 180 || !std::isfinite(position->lat))
            std::abort();
    }
    return 0;
}
