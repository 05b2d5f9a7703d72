#pragma once

#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"

#include <QLocale>

namespace vt::test {

// Items named p0.jpg … in a library, with labels when given.
inline QList<ImageAsset> fill(
    ImageLibrary& library, int count, const QList<std::optional<LabelColor>>& labels = {})
{
    QList<ImageAsset> items;
    for (int i = 0; i < count; ++i)
        items.append(
            picture(QStringLiteral("p%1.jpg").arg(i), {}, i < labels.size() ? labels[i] : std::nullopt));
    library.hasChosenFolder = true;
    library.assets.set(items);
    return items;
}

// English number formats for the life of the object.
struct EnglishLocale {
    EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() { QLocale::setDefault(QLocale::system()); }
};

} // namespace vt::test
