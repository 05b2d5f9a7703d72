/*
 * Picks the path for a catalog saved at quit by trying numbered names until one is free.
 */
#include "app/KeptAtQuit.h"

#include "platform/AppFolders.h"
#include "platform/NumberedName.h"

namespace vt::KeptAtQuit {

QString folder()
{
    return AppFolders::dataFolder() + QStringLiteral("/Saved at Quit");
}

QString placeFor(const QString& name, const std::function<bool(const QString& path)>& taken)
{
    // A name is one path component here, whatever the catalog's name holds.
    QString plain = name;
    // "Trips/Rome" becomes "Trips-Rome"; a slash left in would point into a subfolder.
    plain.replace(u'/', u'-');
    // An empty name becomes "Catalog" and ".old" becomes "Catalog.old", so the file is never a
    // hidden one.
    if (plain.isEmpty() || plain.startsWith(u'.'))
        plain.prepend(QStringLiteral("Catalog"));
    const NumberedName::Parts parts { plain, QStringLiteral("vantorelle") };
    // The loop ends only when `taken` answers false; without `taken` the plain name is returned at
    // once.
    for (qint64 n = 1;; ++n) {
        const QString place = folder() + u'/'
            + (n == 1 ? plain + QStringLiteral(".vantorelle") : NumberedName::join(parts, n));
        if (!taken || !taken(place))
            return place;
    }
}

} // namespace vt::KeptAtQuit
