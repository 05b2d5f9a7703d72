/*
 * Builds the messages shown after an embed or rebuild from a count of finished items and a list of
 * failure strings. The strings are first sorted into groups, by fixed marker, by refusal code, or
 * as plain failures, and each group then becomes a paragraph of its own. The message for an action
 * stopped early puts its own sentences first and reuses the finished-action text for the failures.
 */
#include "filestate/RefusalText.h"

#include "filestate/Refusal.h"

#include <QLocale>

namespace vt::RefusalText {

QString word(CatalogOnlyNoun noun, qint64 count)
{
    const bool one = count == 1;
    switch (noun) {
    case CatalogOnlyNoun::video:
        return one ? QStringLiteral("video") : QStringLiteral("videos");
    case CatalogOnlyNoun::audio:
        return one ? QStringLiteral("audio file") : QStringLiteral("audio files");
    case CatalogOnlyNoun::document:
        return one ? QStringLiteral("document") : QStringLiteral("documents");
    case CatalogOnlyNoun::model3D:
        return one ? QStringLiteral("3D model") : QStringLiteral("3D models");
    case CatalogOnlyNoun::image:
        return one ? QStringLiteral("image file") : QStringLiteral("image files");
    case CatalogOnlyNoun::mixed:
        // Leaves the switch for the general noun below, "item" or "items".
        break;
    }
    return one ? QStringLiteral("item") : QStringLiteral("items");
}

namespace {

QString counted(qint64 count)
{
    return QLocale().toString(count);
}

// Embedding counts files and rebuilding counts items. Zero is worded too, as "0 files embedded.",
// for a run that had neither work nor failures.
QString doneSentence(Action action, qint64 done)
{
    if (action == Action::embed)
        return done == 1 ? QStringLiteral("1 file embedded.")
                         : counted(done) + QStringLiteral(" files embedded.");
    return done == 1 ? QStringLiteral("1 item rebuilt.") : counted(done) + QStringLiteral(" items rebuilt.");
}

} // namespace

QString changedDuringRebuildWords(qint64 count)
{
    if (count == 1)
        return QStringLiteral(
            "1 item was not rebuilt because you changed it during Rebuild. Your change is kept.");
    return counted(count)
        + QStringLiteral(
            " items were not rebuilt because you changed them during Rebuild. Your changes are kept.");
}

QString waitingWords(const QString& drive, qint64 changes)
{
    if (changes == 1)
        return QStringLiteral("1 change is waiting until “") + drive + QStringLiteral("” is reconnected.");
    return counted(changes) + QStringLiteral(" changes are waiting until “") + drive
        + QStringLiteral("” is reconnected.");
}

// Works in two passes: the loop tallies the failures, then the paragraphs are added in a fixed
// order: done, refused, plain failures, changed meanwhile, waiting for a drive.
Result result(Action action, qint64 done, const QStringList& failures)
{
    qint64 changed = 0;
    qint64 plain = 0;
    // Lists of pairs rather than hashes, so that reasons and drives appear in the message in the
    // order in which they were first met.
    QList<QPair<Refusal, qint64>> refusals;
    QList<QPair<QString, qint64>> waiting;
    for (const QString& entry : failures) {
        if (entry == QLatin1String("changed-during-rebuild")) {
            ++changed;
            continue;
        }
        // Dropped from every tally, yet the list still counts as non-empty below. With nothing
        // done and no other failures, the text is therefore empty.
        if (entry.startsWith(QLatin1String("drive-stopped-responding:")))
            continue;
        const std::optional<Refusal> refusal = Refusal::fromCode(entry);
        // Whatever is neither a marker nor a readable refusal code counts as a plain failure; its
        // own wording is not shown.
        if (!refusal) {
            ++plain;
            continue;
        }
        // For an embed, changes for a disconnected drive are grouped by drive and reported as
        // waiting. For a rebuild the same refusal goes on to the general list.
        if (action == Action::embed && refusal->kind == Refusal::Kind::driveNotConnected) {
            auto it = std::find_if(waiting.begin(), waiting.end(),
                [&](const auto& pair) { return pair.first == refusal->driveName; });
            if (it == waiting.end())
                waiting.append({ refusal->driveName, 1 });
            else
                ++it->second;
            continue;
        }
        // Equality covers the drive name as well, so in a rebuild two disconnected drives make two
        // entries.
        auto it = std::find_if(
            refusals.begin(), refusals.end(), [&](const auto& pair) { return pair.first == *refusal; });
        if (it == refusals.end())
            refusals.append({ *refusal, 1 });
        else
            ++it->second;
    }

    QStringList paragraphs;
    // With failures and nothing done, the sentence is left out, so that the message does not open
    // with "0 files embedded."
    if (failures.isEmpty() || done >= 1)
        paragraphs << doneSentence(action, done);
    qint64 total = 0;
    for (const auto& pair : std::as_const(refusals))
        total += pair.second;
    // Three forms follow: one file with its reason, several files sharing one reason, and several
    // reasons as bullets. A total of at least 1 means that the list has a first entry.
    if (total >= 1) {
        const QString verb = action == Action::embed ? QStringLiteral("embed") : QStringLiteral("rebuild");
        const QString closing = action == Action::rebuild ? QStringLiteral("Nothing was changed.")
            : total == 1 ? QStringLiteral("Its changes are kept in the catalog.")
                         : QStringLiteral("Their changes are kept in the catalog.");
        if (total == 1) {
            paragraphs << QStringLiteral("Could not ") + verb + QStringLiteral(" 1 file: ")
                    + refusals.first().first.oneFile() + QStringLiteral(". ") + closing;
        } else if (refusals.size() == 1) {
            paragraphs << QStringLiteral("Could not ") + verb + QLatin1Char(' ') + counted(total)
                    + QStringLiteral(" files: ") + refusals.first().first.allFiles() + QStringLiteral(". ")
                    + closing;
        } else {
            // With two locked files and one in the Trash, the total is 3: "Could not embed 3
            // files. Their changes are kept in the catalog.", then "• 2 files are locked in the
            // file manager" and "• 1 file is in the Trash".
            QString text = QStringLiteral("Could not ") + verb + QLatin1Char(' ') + counted(total)
                + QStringLiteral(" files. ") + closing;
            for (const auto& pair : std::as_const(refusals))
                text += QStringLiteral("\n• ") + pair.first.line(pair.second);
            paragraphs << text;
        }
    }
    if (plain >= 1) {
        if (action == Action::rebuild)
            paragraphs << (plain == 1
                    ? QStringLiteral("1 file could not be read; it shows as File not found.")
                    : counted(plain)
                        + QStringLiteral(" files could not be read; they show as File not found."));
        else
            paragraphs << (plain == 1 ? QStringLiteral("1 file could not be written.")
                                      : counted(plain) + QStringLiteral(" files could not be written."));
    }
    if (changed >= 1)
        paragraphs << changedDuringRebuildWords(changed);
    qint64 waitingTotal = 0;
    for (const auto& pair : std::as_const(waiting)) {
        paragraphs << waitingWords(pair.first, pair.second);
        waitingTotal += pair.second;
    }
    // Items changed during the rebuild and drives that stopped answering do not affect the flag.
    // One locked file plus one changed item gives true; a changed item alone gives false, as
    // nothing was refused.
    return Result { paragraphs.join(QStringLiteral("\n\n")), plain == 0 && total + waitingTotal >= 1 };
}

// Joins the counts into one paragraph of sentences, skipping those that are zero, and puts the
// failures after it. With no counts and no failures the text is empty.
QString stopped(Action action, qint64 done, qint64 leftOver, qint64 catalogOnly, const QStringList& failures)
{
    QStringList sentences;
    if (done >= 1)
        sentences << doneSentence(action, done);
    if (leftOver >= 1) {
        if (action == Action::rebuild) {
            // "The other" makes sense only after a sentence about finished items, so the subject
            // depends on `done`. An embed with 5 done and 1 left reads "5 files embedded. The
            // other file will be written the next time you embed."
            const QString subject = done >= 1
                ? (leftOver == 1 ? QStringLiteral("The other item was")
                                 : QStringLiteral("The other ") + counted(leftOver) + QStringLiteral(" were"))
                : (leftOver == 1 ? QStringLiteral("1 item was")
                                 : counted(leftOver) + QStringLiteral(" items were"));
            sentences << subject + QStringLiteral(" not rebuilt; choose Rebuild Item again to finish.");
        } else {
            const QString subject = done >= 1
                ? (leftOver == 1 ? QStringLiteral("The other file")
                                 : QStringLiteral("The other ") + counted(leftOver))
                : (leftOver == 1 ? QStringLiteral("1 file") : counted(leftOver) + QStringLiteral(" files"));
            sentences << subject + QStringLiteral(" will be written the next time you embed.");
        }
    }
    if (catalogOnly >= 1)
        sentences << (catalogOnly == 1 ? QStringLiteral(
                          "1 file cannot hold annotations, so its changes are kept in the catalog only.")
                                       : counted(catalogOnly)
                    + QStringLiteral(
                        " files cannot hold annotations, so their changes are kept in the catalog only."));
    QStringList paragraphs;
    if (!sentences.isEmpty())
        paragraphs << sentences.join(QLatin1Char(' '));
    if (!failures.isEmpty()) {
        // Passes 0 as the count because the finished items are already named above; since the list
        // is not empty, no second count sentence appears.
        const QString rest = result(action, 0, failures).text;
        // The text can be empty when each failure is a drive that stopped answering; adding it
        // would leave a blank paragraph at the end.
        if (!rest.isEmpty())
            paragraphs << rest;
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace vt::RefusalText
