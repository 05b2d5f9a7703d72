#pragma once

#include "library/EditSnapshot.h"
#include "library/ImageAsset.h"
#include "library/SortField.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vt {

struct LibraryServices;
struct CaptureMomentKeys;

// The value of one item under one sort key, and how two such values compare.
namespace SortKeys {

enum class Kind {
    text, // a missing text counts as the empty text
    number, // a missing number counts as the key's default
    last, // missing values come after all present ones in both directions
};

struct Value {
    bool present = true;
    bool real = false; // the number is `d`, else `i`
    qint64 i = 0;
    double d = 0;
    QString s;
};

// Reads the key of any item. The costly parts (drive names, capture moments)
// are worked out once for the items handed in.
class Reader {
public:
    Reader(const QList<ImageAsset>& items, SortField field, const EditSnapshot& edits,
        const LibraryServices& services);
    ~Reader();
    Reader(Reader&&) noexcept;

    Kind kind() const;
    Value operator()(const ImageAsset& asset) const;
    // For the capture keys, the key of each item handed in, in list order
    // (none when missing); null for the other keys.
    const std::vector<std::optional<double>>* keysInListOrder() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// One item's capture-date key (captureDateKey) and whether its moment has UTC
// seconds; beside it the seconds of the date the item is found by (its local
// clock, else UTC), kept as their distance from the key's whole seconds.
struct MomentKey {
    double key = 0;
    std::int32_t shownFromKey = 0;
    bool present = false;
    bool utc = false;
    bool shown = false; // the moment has a local or UTC time
    bool shownKept = true; // false: the distance did not fit, the date is worked out anew
    // The found-by date's seconds; none when the moment has none.
    std::optional<qint64> shownSeconds() const;
};

// The capture keys of the items, in list order, worked out on several threads.
// With a moments version installed, keys are kept between calls by the facts stamp
// of the record they came from for as long as the version holds, so only
// records not seen before are worked out; the kept keys are those of the
// latest lists asked for, at most twice the longest.
std::vector<MomentKey> momentKeys(const QList<ImageAsset>& items, const LibraryServices& services);
// The same keys of the items at these positions only, kept with the others:
// the find's dates come from the moments a sort worked out, and the other way round.
std::vector<MomentKey> momentKeys(
    const QList<ImageAsset>& items, const std::vector<qsizetype>& positions, const LibraryServices& services);
std::size_t keptMomentKeyCount();
// Keys worked out from records through the kept keys, since the process began.
std::uint64_t momentKeysMade();

// Negative, zero or positive for two present values of one key.
int compare(const Value& a, const Value& b, Kind kind);

// Whether a comes strictly before b in the direction.
bool before(const Value& a, const Value& b, Kind kind, bool ascending);

// The capture-date key: UTC seconds, else local seconds, plus the subseconds.
std::optional<double> captureDateKey(const std::optional<CaptureMomentKeys>& moment);

// The rating used by the sort: -1 stays, below 1 is 0, above 5 is 5.
int sortRating(std::optional<qint64> rating);

// The sort value of a shown orientation: quarter turns plus 4 when mirrored.
int orientationValue(int orientation);

} // namespace SortKeys
} // namespace vt
