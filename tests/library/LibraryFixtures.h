#pragma once

#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace vt::test {

// Counts the beeps of the libraries it watches, for as long as it lives.
struct BeepCounter {
    int beeps = 0;
    BeepCounter() = default;
    explicit BeepCounter(ImageLibrary& library) { watch(library); }
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;
    ~BeepCounter()
    {
        for (const QMetaObject::Connection& connection : std::as_const(m_watched))
            QObject::disconnect(connection);
    }
    void watch(ImageLibrary& library)
    {
        m_watched << QObject::connect(&library, &ImageLibrary::beepWanted, [this] { ++beeps; });
    }

private:
    QList<QMetaObject::Connection> m_watched;
};

// An item of a picture with a metadata record that the caller can fill.
inline ImageAsset picture(const QString& name, const std::function<void(ExtendedMetadata&)>& fill = {},
    std::optional<LabelColor> label = std::nullopt, MediaKind kind = MediaKind::image)
{
    ImageAsset asset(QUuid::createUuid(), QStringLiteral("/photos/") + name, ImageAsset::extensionOf(name),
        std::nullopt, std::nullopt, kind);
    AssetMetadata record;
    record.typeDescription = QStringLiteral("JPEG image");
    record.pixelWidth = 4000;
    record.pixelHeight = 3000;
    ExtendedMetadata ext;
    if (fill)
        fill(ext);
    record.extendedMetadata = ext;
    asset.setMetadata(record);
    asset.setLabel(label);
    return asset;
}

// An item at a path whose details have been read, with a record the caller can fill.
inline ImageAsset readItem(
    const QString& path, MediaKind kind, const std::function<void(ExtendedMetadata&)>& fill = {})
{
    ImageAsset asset(
        QUuid::createUuid(), path, ImageAsset::extensionOf(path), std::nullopt, std::nullopt, kind);
    AssetMetadata record;
    record.sizeBytes = 10;
    ExtendedMetadata extended;
    if (fill)
        fill(extended);
    record.extendedMetadata = extended;
    asset.setMetadata(record);
    return asset;
}

// Items named p0.jpg … in a library, with labels when given.
template <class Library>
QList<ImageAsset> fill(Library& library, int count, const QList<std::optional<LabelColor>>& labels = {})
{
    QList<ImageAsset> items;
    for (int i = 0; i < count; ++i)
        items.append(
            picture(QStringLiteral("p%1.jpg").arg(i), {}, i < labels.size() ? labels[i] : std::nullopt));
    library.hasChosenFolder = true;
    library.assets.set(items);
    return items;
}

// The library's item with this id; a failure of the test when there is none.
template <class Library> const ImageAsset& itemOf(const Library& library, const QUuid& id)
{
    for (const ImageAsset& asset : library.assets.get())
        if (asset.id() == id)
            return asset;
    static const ImageAsset none { QUuid(), QString(), QString() };
    ADD_FAILURE() << "no such item";
    return none;
}

// The file names of items, in order.
inline QStringList namesOf(const QList<ImageAsset>& items)
{
    QStringList names;
    for (const ImageAsset& asset : items)
        names << asset.path().section(QLatin1Char('/'), -1);
    return names;
}

// An item whose file has not been read.
inline ImageAsset unread(const QString& name)
{
    return ImageAsset(QUuid::createUuid(), QStringLiteral("/photos/") + name, ImageAsset::extensionOf(name));
}

} // namespace vt::test
