/*
 * Picks the item the file name bar stands for, tells whether its file may be renamed and which
 * part of the name to select, and times the clicks that open the rename.
 */
#include "content/MediaFilenameModel.h"

#include "library/ImageLibrary.h"

#include <QFileInfo>

namespace vt::MediaFilenameModel {

const ImageAsset* focusedAsset(const ImageLibrary& library)
{
    const ImageLibrary::Items& shown = library.cachedDisplayedAssets();
    if (shown.isEmpty())
        return nullptr;
    if (const std::optional<QUuid>& anchor = library.anchorID.get())
        for (const ImageAsset& item : shown)
            if (item.id() == *anchor)
                return &item;
    for (const ImageAsset& item : shown)
        if (library.selectedIDs->contains(item.id()))
            return &item;
    return &shown.first();
}

bool canRename(const ImageLibrary& library, const ImageAsset& item)
{
    return !library.fileUnavailableReason(item.id());
}

QPair<int, int> nameSelection(const QString& fileName)
{
    // Only the last dot counts: "a.tar.gz" gives length 5, while ".hidden" gives 0 and selects
    // nothing.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const int extension = dot >= 0 ? fileName.size() - dot - 1 : -1;
    const int length = extension >= 0 ? fileName.size() - extension - 1 : fileName.size();
    return { 0, length < 1 ? 0 : length };
}

bool Taps::click(double now, double doubleClickInterval)
{
    // With an interval of 0.5, clicks at 0, 0.3 and 0.9 open at the third: the second only
    // restarts the wait.
    if (m_last && now - *m_last > doubleClickInterval) {
        m_last.reset();
        return true;
    }
    m_last = now;
    return false;
}

} // namespace vt::MediaFilenameModel
