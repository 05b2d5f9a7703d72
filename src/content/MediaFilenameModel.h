#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

class ImageAsset;
class ImageLibrary;

// The file name bar under the media view: which item it names, when a click
// opens the rename, and what the rename field selects.
namespace MediaFilenameModel {

// The anchor when shown, else the first shown selected item, else the first
// shown item; none when nothing is shown.
const ImageAsset* focusedAsset(const ImageLibrary& library);
// Whether the focused item's file may be renamed now.
bool canRename(const ImageLibrary& library, const ImageAsset& item);
// The part of the name before its extension: (start, length).
QPair<int, int> nameSelection(const QString& fileName);

// Clicks on the name: the first only arms the rename, the next one after more
// than the double-click interval opens it; a double click never does.
class Taps {
public:
    // True when this click opens the rename. Times in seconds.
    bool click(double now, double doubleClickInterval);

private:
    std::optional<double> m_last;
};

} // namespace MediaFilenameModel
} // namespace vt
