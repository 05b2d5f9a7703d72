#pragma once

#include "library/Coding.h"
#include "platform/PlistValue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vt {

// The record of an add that has not finished, kept in the catalog so that the
// add can be offered again when the catalog next opens.
struct UnfinishedAdd {
    // One folder or file the add was asked to bring in.
    struct Source {
        QString path;
        std::optional<QByteArray> bookmark;
        bool isFolder = false;
        std::optional<bool> done;

        bool operator==(const Source&) const = default;

        PlistValue toPlist() const;
        static Decoded<Source> fromPlist(const PlistValue& stored);
    };

    QList<Source> sources;
    qint64 added = 0;
    std::optional<qint64> total;
    PlistDate started;
    std::optional<PlistDate> updated;

    bool operator==(const UnfinishedAdd&) const = default;

    // The record without the sources that are done; none when none is left.
    std::optional<UnfinishedAdd> afterSave() const;

    PlistValue toPlist() const;
    static Decoded<UnfinishedAdd> fromPlist(const PlistValue& stored);
};

} // namespace vt
