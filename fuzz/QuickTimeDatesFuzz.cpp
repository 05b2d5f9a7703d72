// Walks arbitrary bytes as a movie's boxes; what comes out must hold the documented forms.
#include "capture/CaptureDates.h"
#include "capture/DJIProtobuf.h"
#include "capture/GPMF.h"
#include "capture/QuickTimeDates.h"
#include "library/VideoDetails.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

// Takes one input through two stages. The box walk yields keys, user data and a camera model, from
// which the capture date and the video details are derived and checked against each other. The
// small text and model readers then get the same raw bytes directly, whether or not the walk found
// anything.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    vt::ReadAhead reader(bytes);
    if (const auto found = vt::QuickTimeDates::read(reader, std::uint64_t(bytes.size()))) {
        const auto date = found->userData.constFind(QStringLiteral("date"));
        // With no "date" entry the iterator is at the end and must not be dereferenced, so nullopt
        // is passed.
        const vt::CaptureDates dates = vt::CaptureDates::video(
            *found, date == found->userData.cend() ? std::nullopt : std::optional<QString>(*date));
        if (dates.clock && (dates.clock->size() != 19 || !vt::CaptureClock::parser().date(*dates.clock)))
            std::abort();
        // A clock and its source come together or not at all.
        if (dates.clock.has_value() != dates.source.has_value())
            std::abort();
        const vt::VideoDetails::Found details
            = vt::VideoDetails::from(found->keys, found->userData, found->djiModel);
        // This must come before the range check, which tests latitude alone and then dereferences
        // longitude too.
        if (details.latitude.has_value() != details.longitude.has_value())
            std::abort();
        if (details.latitude && (std::abs(*details.latitude) > 90 || std::abs(*details.longitude) > 180))
            std::abort();
        for (const QString& key : found->keys.keys()) {
            if (!vt::QuickTimeDates::keysWanted().contains(key))
                std::abort();
        }
    }
    // The pieces read from inside boxes take any bytes as well.
    if (const auto model = vt::DJIProtobuf::model(bytes); model && model->isEmpty())
        std::abort();
    // Finding nothing has to be reported as nullopt, never as an empty text.
    if (const auto text = vt::GPMF::text(QByteArrayLiteral("MINF"), bytes); text && text->isEmpty())
        std::abort();
    if (const auto text = vt::QuickTimeDates::userDataText(bytes); text && text->isEmpty())
        std::abort();
    return 0;
}
