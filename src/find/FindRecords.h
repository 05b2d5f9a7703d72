#pragma once

#include "find/FindRecord.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace vt {

struct ExtendedMetadata;
class ImageAsset;
struct EditSnapshot;

// The searchable record of one item, from its stored facts and the catalog's
// unsaved edits (which win over the file's values). Reads only its arguments:
// the snapshot is taken on the main thread, the record is made on the find's
// worker. No file is touched.
namespace FindRecords {

// The recording devices' names of one run, worked out once per make, model
// and firmware: naming a device is costly next to the rest of a record.
class DeviceNames {
public:
    std::optional<QString> of(const ExtendedMetadata& metadata);

private:
    std::optional<QString> named(const ExtendedMetadata& metadata);

    QHash<QString, std::optional<QString>> m_names;
    // Items of one camera often follow each other.
    const ExtendedMetadata* m_last = nullptr;
    std::optional<QString> m_lastName;
};

// What the record of one item is made from.
struct Source {
    const ImageAsset& item;
    const EditSnapshot& edits;
    const QHash<QUuid, int>& ratings;
    bool pending = false;
    DeviceNames* names = nullptr;
};

// Builds one part of the record and marks it built: the fixed values and
// numbers, the capture date, or the texts.
void addPart(FindRecord& record, FindRecord::Part part, const Source& source);

// The texts of the record as they are added to it, key by key, unfolded; no
// empty text.
using TextSink = std::function<void(int key, const QString& text)>;
void texts(const Source& source, const TextSink& sink);
// The rating the record holds: the unsaved one, else the item's.
int rating(const ImageAsset& item, const QHash<QUuid, int>& ratings);
// The capture date the record holds, in milliseconds since 1970: the shown
// one, which the time-zone data and the GPS trust may move.
std::optional<qint64> captureDate(const ImageAsset& item);

// The whole record, every part and both foldings.
FindRecord build(const ImageAsset& item, const EditSnapshot& edits, const QHash<QUuid, int>& ratings,
    bool pending, DeviceNames* names = nullptr);

} // namespace FindRecords
} // namespace vt
