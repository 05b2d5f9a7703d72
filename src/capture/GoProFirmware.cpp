/*
 * Turns a camera's firmware code into a readable device name by looking up its first two
 * dot-separated parts in a fixed table. The lookup is exact and respects case, and a code that is
 * absent, too short or not listed gives no name rather than a guess.
 */
#include "capture/GoProFirmware.h"

#include "platform/TextTrim.h"

#include <QStringList>

namespace vt::GoProFirmware {

const QMap<QString, QString>& cameras()
{
    // Built once, on the first call, and handed out by reference. device() relies on that: it
    // compares an iterator from one call with the end from another, which is valid only within one
    // and the same map.
    static const QMap<QString, QString> table = {
        { QStringLiteral("HD3.01"), QStringLiteral("HERO3 White") },
        { QStringLiteral("HD3.02"), QStringLiteral("HERO3 Silver") },
        { QStringLiteral("HD3.03"), QStringLiteral("HERO3 Black") },
        { QStringLiteral("HD3.10"), QStringLiteral("HERO3+ Silver Edition") },
        { QStringLiteral("HD3.11"), QStringLiteral("HERO3+ Black Edition") },
        { QStringLiteral("HD3.20"), QStringLiteral("Hero (2014)") },
        { QStringLiteral("HD3.21"), QStringLiteral("HERO+ LCD") },
        { QStringLiteral("HD3.22"), QStringLiteral("HERO+") },
        { QStringLiteral("HD4.01"), QStringLiteral("HERO4 Silver") },
        { QStringLiteral("HD4.02"), QStringLiteral("HERO4 Black") },
        { QStringLiteral("HX1.01"), QStringLiteral("HERO Session") },
        { QStringLiteral("HD5.02"), QStringLiteral("HERO5 Black") },
        { QStringLiteral("HD5.03"), QStringLiteral("HERO5 Session") },
        { QStringLiteral("FS1.04"), QStringLiteral("Fusion") },
        { QStringLiteral("HD6.01"), QStringLiteral("HERO6 Black") },
        { QStringLiteral("HD7.01"), QStringLiteral("HERO7") },
        { QStringLiteral("H18.01"), QStringLiteral("Hero (2018)") },
        { QStringLiteral("H18.02"), QStringLiteral("HERO7 White") },
        { QStringLiteral("H18.03"), QStringLiteral("HERO7 Silver") },
        { QStringLiteral("HD8.01"), QStringLiteral("HERO8 Black") },
        { QStringLiteral("H19.03"), QStringLiteral("MAX") },
        { QStringLiteral("HD9.01"), QStringLiteral("HERO9 Black") },
        { QStringLiteral("H21.01"), QStringLiteral("HERO10 Black") },
        { QStringLiteral("H22.01"), QStringLiteral("HERO11 Black") },
        { QStringLiteral("H22.03"), QStringLiteral("HERO11 Black Mini") },
        { QStringLiteral("H23.01"), QStringLiteral("HERO12 Black") },
        { QStringLiteral("H24.01"), QStringLiteral("HERO13 Black") },
        { QStringLiteral("H24.02"), QStringLiteral("MAX2") },
        { QStringLiteral("H24.03"), QStringLiteral("HERO") },
    };
    return table;
}

std::optional<QString> device(const std::optional<QString>& firmware)
{
    if (!firmware)
        return std::nullopt;
    // Outer whitespace and line breaks go first, since a leading one would become part of the key
    // and miss the table.
    const QStringList parts = TextTrim::whitespaceAndNewlines(*firmware).split(QLatin1Char('.'));
    if (parts.size() < 2)
        return std::nullopt;
    // Parts after the second are ignored: "H22.03.02.00.00" is looked up as "H22.03". A code with
    // a single part was turned away above, so at(1) exists.
    const auto camera = cameras().constFind(parts.at(0) + QLatin1Char('.') + parts.at(1));
    if (camera == cameras().cend())
        return std::nullopt;
    return QStringLiteral("GoPro ") + *camera;
}

} // namespace vt::GoProFirmware
