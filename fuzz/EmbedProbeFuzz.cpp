// Reads arbitrary text as the replies of the probes made before a file is
// written (Location Shown and Location Created structures, IIM state, the
// read-back of the copy), and checks that a write argument built from what
// passes as safe carries no member name that is not a plain one.
#include "embed/IIMTwin.h"
#include "embed/LabelEmbed.h"
#include "embed/LocationShownIO.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vt;
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    IIMTwin::encoding(reply);
    IIMTwin::digestArguments(reply, true);
    if (const auto count = LabelEmbed::locationCreatedCount(reply); count && *count < 0)
        std::abort();
    LabelEmbed::mismatch({}, reply, QStringLiteral("JPEG"));
    const std::optional<QList<QJsonObject>> entries = LocationShownIO::fileEntries(reply);
    if (!entries)
        return 0;
    QList<ShownPlace> baseline;
    for (qsizetype i = 0; i < entries->size(); ++i) {
        ShownPlace place;
        for (const ShownPlace::Part& part : ShownPlace::parts()) {
            const QJsonValue value = entries->at(i).value(QLatin1String(part.member));
            if (value.isString() && !value.toString().trimmed().isEmpty())
                place.*part.key = value.toString().trimmed();
        }
        place.origin = i;
        baseline << place;
    }
    if (!LocationShownIO::isSafe(*entries, baseline))
        return 0;
    for (const QJsonObject& entry : *entries)
        for (auto it = entry.constBegin(); it != entry.constEnd(); ++it)
            if (!LocationShownIO::isPlainMemberName(it.key(), false))
                std::abort();
    LocationShownIO::writeArgument(baseline, *entries);
    return 0;
}
