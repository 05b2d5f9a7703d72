#include "library/ShownPositions.h"

#include "library/ImageLibrary.h"

namespace vt {

ShownPositions::ShownPositions(const ImageLibrary& library)
    : m_library(library)
{
}

void ShownPositions::listChanged()
{
    ++m_list;
    // An index of the old list is of no use to the next one.
    if (m_own.builds() > 0) {
        m_builds += m_own.builds();
        m_own = PositionIndex();
    }
}

std::optional<qsizetype> ShownPositions::positionOf(const QList<ImageAsset>& items, const QUuid& id) const
{
    if (items.isSharedWith(m_library.assets.get()))
        return m_library.positionOf(id);
    // A list the library has since changed mostly holds its items where the
    // library's do: the library's index tells, as far as it finds them there.
    if (const std::optional<qsizetype> at
        = m_library.positionIndex().knownPositionOf(m_library.assets.get(), id))
        if (*at < items.size() && items.at(*at).id() == id)
            return at;
    return m_own.positionOf(items, m_list, id);
}

} // namespace vt
