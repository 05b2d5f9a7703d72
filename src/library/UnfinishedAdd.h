#pragma once

#include "platform/Coding.h"
#include "platform/PlistValue.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace vt {

class ImageAsset;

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

    // A pending source found on disk: its bookmark first, else its recorded path.
    struct Found {
        Source source;
        // Canonical path; none when the root is found neither way.
        std::optional<QString> path;
        bool isFolder = false;
    };

    // The sources not done yet, in record order.
    QList<Source> pending() const;
    // One answer per pending source, in order. Touches the disk.
    QList<Found> resolved() const;
    // Folds another run's sources in: a known root becomes pending again and
    // keeps its place and bookmark; a new root is appended. The total is stale.
    void merge(const UnfinishedAdd& other);
    // Marks the sources with these paths done; the total is stale in any case.
    void markDone(const QSet<QString>& paths);
    // How many of the items lie under the sources not done yet.
    qint64 itemsUnderPending(const QList<ImageAsset>& items) const;
    // At least one source is not done.
    bool hasPending() const;
    // The record without the sources that are done; none when none is left.
    std::optional<UnfinishedAdd> afterSave() const;

    PlistValue toPlist() const;
    static Decoded<UnfinishedAdd> fromPlist(const PlistValue& stored);
};

} // namespace vt
