#pragma once

#include "infopane/DateBlockContent.h"
#include "infopane/InfoField.h"

#include <QDateTime>
#include <QTimeZone>

#include <optional>

namespace vt {

class ImageAsset;

// The date block that items handed in one at a time share, so that a walk over
// the selection can serve the date blocks together with every other row. Main
// thread: the first item's content reads the shared time-zone data.
class DateBlockMerge {
public:
    DateBlockMerge(DateBlockKind kind, const QDateTime& now, const QTimeZone& thisComputer);

    // Takes in the next item; false once the items differ, when no later item
    // can change the result.
    bool add(const ImageAsset& item);
    // What the items so far share; the placeholder for none or differing items.
    DateBlockContent result() const;

private:
    // The cheap input of one item that decides whether two items can differ.
    struct Raw {
        enum class Kind { moment, file, none, converted };
        Kind kind = Kind::none;
        std::optional<CaptureMoment> moment;

        bool same(const Raw& other) const;
    };
    Raw rawOf(const ImageAsset& item) const;
    DateBlockContent contentOf(const ImageAsset& item) const;

    DateBlockKind m_kind;
    QDateTime m_now;
    QTimeZone m_thisComputer;
    bool m_stale = false;
    bool m_mixed = false;
    std::optional<Raw> m_raw;
    DateBlockContent m_content;
};

} // namespace vt
