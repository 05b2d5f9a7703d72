#pragma once

#include "library/ImageAsset.h"

#include <QList>

#include <optional>

namespace vt {

class ImageLibrary;

// Whether a list of items holds a video. Asked again about a changed list, it
// reads only the items that no longer share their value with the list asked
// about last, up to the first video, so a list with a few changed items is not
// read item by item. Main thread only.
class VideoPresence {
public:
    bool anyVideo(const QList<ImageAsset>& items);
    // The same of the library's items, from the positions its trail says
    // changed since the last question, when it knows them: a catch-up slice of
    // a million items is not compared item by item.
    bool anyVideo(const ImageLibrary& library);
    // How many items' kinds were read, over every question.
    qsizetype itemsRead() const { return m_read; }
    // How many items were compared with the last list or read, over every question.
    qsizetype itemsVisited() const { return m_visited; }

private:
    bool isVideo(const ImageAsset& item);
    // Keeps the list and its first video (or -1); whether it has one.
    bool remember(const QList<ImageAsset>& items, qsizetype first);

    QList<ImageAsset> m_last;
    qsizetype m_first = -1; // the first video of m_last, or -1
    bool m_asked = false;
    // The library and revision of its items m_last is, when asked through it.
    const ImageLibrary* m_library = nullptr;
    std::optional<quint64> m_revision;
    qsizetype m_read = 0;
    qsizetype m_visited = 0;
};

} // namespace vt
