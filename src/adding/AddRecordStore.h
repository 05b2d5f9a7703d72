#pragma once

#include "library/UnfinishedAdd.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vt {

// A copy of each catalog's unfinished-add record in a small file of its own
// outside the package, rewritten between saves, so that an add cut off by a
// crash or a quit without saving can still be finished. Main thread.
namespace AddRecordStore {

struct Entry {
    // None when the library had no unfinished add when the file was written.
    std::optional<UnfinishedAdd> record;
    PlistDate updated;

    bool operator==(const Entry&) const = default;

    PlistValue toPlist() const;
    static Decoded<Entry> fromPlist(const PlistValue& stored);
};

// The folder of the mirror files, under the application's data folder.
QString folder();
// The catalog's mirror file: "/" and ":" of the identifier made "_".
QString filePath(const QString& catalogID);

// None when the file is missing, unreadable or does not decode.
std::optional<Entry> read(const QString& catalogID);
// Written aside and renamed over the old file; false when nothing was written.
bool write(const std::optional<UnfinishedAdd>& record, const QString& catalogID, const QDateTime& now);
// Failures are ignored.
void remove(const QString& catalogID);

// The copy an opened catalog takes: the mirrored one when it is at least as
// new as the saved one (by its last update, else its start).
std::optional<UnfinishedAdd> pick(
    const std::optional<UnfinishedAdd>& saved, const std::optional<Entry>& local);

} // namespace AddRecordStore
} // namespace vt
