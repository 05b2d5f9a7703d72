/*
 * Swaps a movie's offset-less date for the local clock and zone in its GoPro maker notes, and
 * leaves the dates untouched when either cannot be read.
 */
#include "capture/GoProZone.h"

#include "capture/MakerNoteZone.h"

namespace vt::GoProZone {

void apply(
    CaptureDates& dates, const QuickTimeDates::Found& found, const QString& filePath, ReadingPool& pool)
{
    // Tested first because readGoPro() blocks.
    if (!found.goProSettings || dates.offset)
        return;
    const auto goPro = MakerNoteZone::readGoPro(filePath, pool);
    if (!goPro)
        return;
    dates.clock = goPro->first;
    dates.offset = std::nullopt;
    dates.clockIsUTC = false;
    // The zone is kept apart from offset, which stays absent.
    dates.makerOffset = goPro->second;
    dates.source = CaptureDates::kGoProLocal;
    dates.raw.insert(QStringLiteral("GoPro:CreationDate"), goPro->first);
    dates.raw.insert(QStringLiteral("MakerNotes:TimeZone"), goPro->second);
}

} // namespace vt::GoProZone
