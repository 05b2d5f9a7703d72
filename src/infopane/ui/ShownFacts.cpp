/*
 * Answers two questions about the shown items and reads the items again only when the list or a
 * library revision behind the answer has changed. The returned references point into this object,
 * so a later call can change what they show.
 */
#include "infopane/ui/ShownFacts.h"

#include "infopane/InfoPaneNotes.h"
#include "library/ImageLibrary.h"

namespace vt {

const ShownFacts::Openable& ShownFacts::openable(const ImageLibrary& library, const QList<ImageAsset>& items)
{
    const QList<quint64> now { library.missingIDs.revision(), library.changedIDs.revision(),
        library.fileNotes.revision() };
    // Sameness means shared list data, not equal contents: an equal list built separately is read
    // again.
    if (!m_openableFrom || !m_openableFrom->same(items, now)) {
        m_openable.paths = InfoPaneShown::openablePaths(library, items);
        m_openable.key = OpenIn::key(m_openable.paths);
        m_openableFrom = From { items, now };
    }
    return m_openable;
}

const std::optional<QString>& ShownFacts::catalogOnlyNote(
    const ImageLibrary& library, const QList<ImageAsset>& items)
{
    // Other revisions than for the openable paths, so a change to one fact's sources leaves the
    // other fact kept.
    const QList<quint64> now { library.cantShowIDs.revision(), library.editedOrientations.revision() };
    if (!m_noteFrom || !m_noteFrom->same(items, now)) {
        m_note = InfoPaneShown::catalogOnlyNote(library, items);
        m_noteFrom = From { items, now };
    }
    return m_note;
}

} // namespace vt
