#pragma once

#include <QString>
#include <QStringList>

namespace vt {

// Texts that tell why changes could not be written into files.
namespace RefusalText {

// The kind of file whose changes stay in the catalog; mixed when the items are
// of several kinds or none.
enum class CatalogOnlyNoun { video, audio, document, model3D, image, mixed };

// The noun for a count: singular for 1, plural for every other count.
QString word(CatalogOnlyNoun noun, qint64 count);

// Which action a message reports.
enum class Action { embed, rebuild };

struct Result {
    QString text;
    // Nothing failed outright: every file left out was refused or waits for its drive.
    bool onlyRefusals = false;
};

// The words of a finished embed or rebuild from its count and the messages of
// its failed files (refusal codes, "changed-during-rebuild", drives that
// stopped answering, which are left to their own summary, and plain failures).
Result result(Action action, qint64 done, const QStringList& failures);
// The words of an action stopped before its end.
QString stopped(Action action, qint64 done, qint64 leftOver, qint64 catalogOnly, const QStringList& failures);
QString changedDuringRebuildWords(qint64 count);

struct Question {
    QString title;
    QString text;
    bool operator==(const Question&) const = default;
};
// The question before a rebuild: how many items, how many of them have
// changes not yet embedded, and how many keep changes only in the catalog.
Question rebuildQuestion(qint64 total, qint64 pending, qint64 catalogOnly, CatalogOnlyNoun noun);
// The result of a rebuild that first embedded pending changes.
QString embedThenRebuild(qint64 rebuilt, qint64 embeddedFirst, qint64 leftOver, const QStringList& failures);
QString waitingWords(const QString& drive, qint64 changes);

} // namespace RefusalText
} // namespace vt
