/*
 * Recognises movies remade by a converting program, from their software texts and from how close a
 * time lies to the file's own dates.
 */
#include "capture/ConvertedVideo.h"

namespace vt::ConvertedVideo {

std::optional<QString> converter(const QList<std::optional<QString>>& texts)
{
    for (const std::optional<QString>& text : texts) {
        if (text
            && (text->contains(QLatin1String("Lavf"), Qt::CaseInsensitive)
                || text->contains(QLatin1String("HandBrake"), Qt::CaseInsensitive)))
            return text;
    }
    return std::nullopt;
}

bool isExportTime(const QDateTime& instant, const std::optional<QDateTime>& created,
    const std::optional<QDateTime>& modified)
{
    if (!created && !modified)
        return false;
    // A missing date is replaced by the other, so one date alone gives a 1200 s window, both ends
    // included.
    const QDateTime from = (created ? *created : *modified).addSecs(-600);
    const QDateTime to = (modified ? *modified : *created).addSecs(600);
    return instant >= from && instant <= to;
}

} // namespace vt::ConvertedVideo
