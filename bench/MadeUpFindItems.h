#pragma once

// Made-up photos to find in: titles, keywords and captions from a few words,
// a camera, a rating and a capture date, each file of a name of its own.

#include "library/AssetMetadata.h"
#include "library/ImageAsset.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace vt::bench {

inline QList<ImageAsset> madeUpFindItems(int count)
{
    static const char* words[] = { "camping", "lake", "tent", "river", "sunset", "beach", "forest", "café",
        "mountain", "Straße", "harbour", "snow" };
    QList<ImageAsset> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        ImageAsset item(QUuid::createUuid(), QStringLiteral("/Photos/%1/IMG_%2.jpg").arg(2015 + i % 8).arg(i),
            QStringLiteral("jpg"));
        AssetMetadata facts;
        facts.sizeBytes = 1000000 + i;
        facts.pixelWidth = 4000;
        facts.pixelHeight = 3000;
        ExtendedMetadata& e = facts.extendedMetadata.edit();
        e.setTitle(QString::fromUtf8(words[i % 12]) + u' ' + QString::fromUtf8(words[(i / 12) % 12]));
        e.setKeywords({ QString::fromUtf8(words[(i / 7) % 12]), QString::fromUtf8(words[(i / 3) % 12]) });
        e.setCaption(QStringLiteral("Day %1 of the trip").arg(i % 30));
        e.setMake(QStringLiteral("Canon"));
        e.setModel(QStringLiteral("EOS R5"));
        e.setRating(i % 6);
        e.setCaptureClock(
            QStringLiteral("%1:%2:15 10:00:00").arg(2015 + i % 8).arg(1 + i % 12, 2, 10, QChar(u'0')));
        item.setMetadata(facts);
        items.append(item);
    }
    return items;
}

} // namespace vt::bench
