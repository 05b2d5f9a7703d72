// Reads arbitrary text as the replies of the probes made before a file is
// written (Location Shown and Location Created structures, IIM state, the
// read-back of the copy), alone and as the parts of a reply over several
// files, and checks that a write argument built from what passes as safe
// carries no member name that is not a plain one.
#include "embed/EmbedCommands.h"
#include "embed/IIMTwin.h"
#include "embed/LabelEmbed.h"
#include "embed/LocationShownIO.h"

#include <cstdint>
#include <cstdlib>

namespace {

void readProbe(const QString& reply)
{
    using namespace vt;
    IIMTwin::encoding(reply);
    IIMTwin::digestArguments(reply, true);
    if (const auto count = LabelEmbed::locationCreatedCount(reply); count && *count < 0)
        std::abort();
    LabelEmbed::mismatch({}, reply, QStringLiteral("JPEG"));
    const std::optional<QList<QJsonObject>> entries = LocationShownIO::fileEntries(reply);
    if (!entries)
        return;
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
        return;
    for (const QJsonObject& entry : *entries)
        for (auto it = entry.constBegin(); it != entry.constEnd(); ++it)
            if (!LocationShownIO::isPlainMemberName(it.key(), false))
                std::abort();
    LocationShownIO::writeArgument(baseline, *entries);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    readProbe(reply);
    const QHash<QString, QString> parts = vt::EmbedCommands::repliesByFile(reply);
    for (const QString& part : parts)
        readProbe(part);
    return 0;
}
