#pragma once

#include "library/PictureRole.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QString>
#include <QUuid>

#include <functional>
#include <utility>

namespace vt::test {

// Stands in for a catalog's pictures behind the library's hand-overs: counts
// the passes and sharpenings asked for, runs what the test gives for them, and
// does nothing else.
struct FakePictures : PictureRole {
    int warms = 0;
    int sharpens = 0;
    std::function<void()> onWarmAll;
    std::function<void()> onSharpen;

    void warmNewlyAdded(const QSet<QUuid>&) override { }
    void warmAllThumbnails() override
    {
        ++warms;
        if (onWarmAll)
            onWarmAll();
    }
    void stopPicturePasses() override { }
    void sharpenPreviews() override
    {
        ++sharpens;
        if (onSharpen)
            onSharpen();
    }
    void stopSharpening(const QString&) override { }
    QStringList evicted;
    int evictThumbnails(const QString& path, bool) override
    {
        evicted << path;
        return 0;
    }
    QList<std::pair<QString, QString>> carried;
    void carryThumbnails(const QString& from, const QString& to) override { carried.append({ from, to }); }
    void rotateCachedThumbnails(const QUuid&, const QString&, int) override { }
    // Lines of the first-pass tally, handed over once.
    QStringList firstPassLines;
    int tallyClears = 0;
    void clearFirstPassTally() override { ++tallyClears; }
    QStringList takeFirstPassLines() override { return std::exchange(firstPassLines, {}); }
};

} // namespace vt::test
