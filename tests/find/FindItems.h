/*
 * Makes image items for the find tests without any file on disk. A caller fills in the facts
 * through a callback, and the list maker uses the same path with remainders of the item number, so
 * a given number has the same facts in each run.
 */
#pragma once

#include "library/AssetMetadata.h"
#include "library/ImageAsset.h"

#include <QUuid>

#include <functional>
#include <span>

namespace vt::test {

// An item at `path` whose stored facts `fill` writes.
inline ImageAsset findItem(const QString& path,
    const std::function<void(AssetMetadata&, ExtendedMetadata&)>& fill = {},
    MediaKind kind = MediaKind::image)
{
    // The id is random, so two items made for one path are still different items.
    ImageAsset item(
        QUuid::createUuid(), path, ImageAsset::extensionOf(path), std::nullopt, std::nullopt, kind);
    // Without a callback the item gets no metadata set, which differs from metadata with empty
    // fields.
    if (fill) {
        AssetMetadata facts;
        ExtendedMetadata extended;
        fill(facts, extended);
        facts.extendedMetadata.edit() = extended;
        item.setMetadata(facts);
    }
    return item;
}

// Items with titles and keywords from `titles`, cameras, ratings, positions,
// dates and kinds that find queries tell apart.
inline QList<ImageAsset> mixedFindItems(int count, std::span<const char* const> titles)
{
    QList<ImageAsset> items;
    for (int n = 0; n < count; ++n)
        items << findItem(
            QStringLiteral("/Trips/%1/IMG_%2.JPG").arg(n % 3 ? "Lake" : "Town").arg(n),
            [&](AssetMetadata& f, ExtendedMetadata& e) {
                f.pixelWidth = 100 * (n % 5);
                f.pixelHeight = 300;
                // titles must not be empty, as its size is the divisor. With three titles, item 5
                // takes title 2 and keyword 1, so the two fields differ.
                e.setTitle(QString::fromUtf8(titles[std::size_t(n) % titles.size()]));
                e.setKeywords(
                    { QString::fromUtf8(titles[std::size_t(n / 3) % titles.size()]), QStringLiteral("Cat") });
                if (n % 5 == 1)
                    e.setModel(QStringLiteral("EOS R5"));
                if (n % 6)
                    e.setRating(n % 6 == 5 ? 200 : n % 6); // 200: past what a byte holds
                if (n % 4 == 0) {
                    e.setLatitude(48.856613);
                    e.setLongitude(2.352222);
                }
                // Odd items only, so the years are 2018 and 2020; even items have no capture date.
                if (n % 2)
                    e.setCaptureClock(QStringLiteral("%1:06:15 10:00:00").arg(2017 + n % 4));
            },
            n % 7 == 0 ? MediaKind::video : MediaKind::image);
    return items;
}

} // namespace vt::test
