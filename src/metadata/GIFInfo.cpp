#include "metadata/GIFInfo.h"

#include "platform/GifContainer.h"
#include "platform/ImageProperties.h"
#include "platform/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace vt::GIFInfo {

std::optional<Found> from(const std::optional<QVariantMap>& container, int frameCount)
{
    if (!container)
        return std::nullopt;
    const QVariant gifValue = container->value(QString::fromLatin1(GifContainer::gifDictionary));
    if (gifValue.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap gif = gifValue.toMap();

    Found found;
    found.frameCount = frameCount;
    const QVariant loops = gif.value(QString::fromLatin1(GifContainer::loopCount));
    if (ImageProperties::isNumber(loops))
        found.loopCount = loops.toInt();

    const QVariant frames = gif.value(QString::fromLatin1(GifContainer::frameInfo));
    if (frameCount >= 2 && frames.typeId() == QMetaType::QVariantList) {
        const QVariantList list = frames.toList();
        const bool allDictionaries = std::all_of(list.begin(), list.end(),
            [](const QVariant& item) { return item.typeId() == QMetaType::QVariantMap; });
        if (allDictionaries) {
            double sum = 0;
            for (const QVariant& frame : list) {
                const QVariant delay = frame.toMap().value(QString::fromLatin1(GifContainer::delayTime));
                if (ImageProperties::isNumber(delay))
                    sum += delay.toDouble();
            }
            if (sum > 0 && std::isfinite(sum))
                found.duration = sum;
        }
    }

    // Comments in the order of the number after "Comment"; no number counts as 0.
    QList<std::pair<qint64, QString>> keyed;
    for (auto it = gif.constBegin(); it != gif.constEnd(); ++it) {
        if (!it.key().startsWith(QLatin1String(GifContainer::comment)))
            continue;
        bool ok = false;
        const qint64 number = it.key().sliced(7).trimmed().toLongLong(&ok);
        keyed.append({ ok ? number : 0, it.key() });
    }
    std::stable_sort(
        keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList comments;
    for (const auto& [number, key] : keyed) {
        const QVariant value = gif.value(key);
        if (value.typeId() != QMetaType::QString)
            continue;
        const QString text = value.toString().trimmed();
        if (!text.isEmpty())
            comments.append(text);
    }
    if (!comments.isEmpty())
        found.comment = comments.join(QLatin1Char('\n'));
    return found;
}

bool hasOwnProfile(const QString& filePath)
{
    RegularFile file = RegularFile::open(filePath);
    const QByteArray head = file.readUpTo(1024 * 1024);
    return head.contains("ICCRGBG1");
}

} // namespace vt::GIFInfo
