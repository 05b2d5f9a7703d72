// Reads arbitrary ExifTool answer lines; every offset that comes out must be a
// real zone offset and every clock a real capture clock.
#include "capture/MakerNoteZone.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

namespace {

void checkOffset(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^[+-](\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        std::abort();
    const int minutes = match.captured(1).toInt() * 60 + match.captured(2).toInt();
    if (minutes % 15 != 0 || minutes > (text.startsWith(QLatin1Char('-')) ? 720 : 840))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto offset = vt::MakerNoteZone::offset(line))
        checkOffset(*offset);
    if (const auto goPro = vt::MakerNoteZone::goProValues(line)) {
        static const QRegularExpression clock(QStringLiteral("^\\d{4}:\\d\\d:\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
        if (!clock.match(goPro->first).hasMatch())
            std::abort();
        checkOffset(goPro->second);
    }
    const auto made = vt::MakerNoteZone::makeModel(line);
    for (const auto& value : { made.make, made.model })
        if (value && (value->isEmpty() || *value == QLatin1String("-") || value->contains(QLatin1Char('\t'))))
            std::abort();
    return 0;
}
