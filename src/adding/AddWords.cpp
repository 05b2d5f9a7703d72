/*
 * Builds the sentences shown when an add ends or is stopped, when details are still unread, and
 * when a drive stops responding during a save. The functions keep no state and work only from the
 * counts and texts passed in. Small helpers group numbers and choose singular or plural, and one
 * joining routine serves both the stopped notice and lists of drive names. For failed saves,
 * summary picks out the failures marked with the drive code and passes their file names and drives
 * to message.
 */
#include "adding/AddWords.h"

#include "filestate/FileStateCheck.h"
#include "platform/PathText.h"

#include <QLocale>

namespace vt {

namespace {

QString grouped(qint64 n)
{
    return QLocale().toString(n);
}

QString counted(qint64 n, const char* one, const char* many)
{
    // Only exactly 1 takes the singular, so 0 reads as "0 items".
    return grouped(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

QString quoted(const QString& text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

} // namespace

QString AddWords::result(qint64 added, qint64 alreadyIn, qint64 relocated, bool finishing)
{
    if (added == 0 && relocated == 0) {
        if (alreadyIn == 1)
            return QStringLiteral("Nothing new to add: the file is already in the catalog.");
        return QStringLiteral("Nothing new to add: all ") + grouped(alreadyIn)
            + QStringLiteral(" files are already in the catalog.");
    }
    // With finishing set, 5 added reads "5 remaining items added". The full stop is left off
    // because a parenthesis may still follow.
    const QString head = grouped(added) + QLatin1Char(' ') + (finishing ? QStringLiteral("remaining ") : QString())
        + (added == 1 ? QStringLiteral("item") : QStringLiteral("items")) + QStringLiteral(" added");
    if (relocated == 0) {
        QString text = head;
        if (alreadyIn > 0)
            text += QStringLiteral(" (") + grouped(alreadyIn) + (alreadyIn == 1 ? QStringLiteral(" was") : QStringLiteral(" were"))
                + QStringLiteral(" already in the catalog)");
        return text + QLatin1Char('.');
    }
    // Once files have moved, each count gets its own sentence. For example, 0 added, 2 relocated
    // and 1 already in gives "2 moved files found; their locations were updated. 1 was already in
    // the catalog."
    QStringList sentences;
    // Skipped at zero, so the notice doesn't open with "0 items added."
    if (added >= 1)
        sentences << head + QLatin1Char('.');
    if (relocated == 1)
        sentences << QStringLiteral("1 moved file found; its location was updated.");
    else
        sentences << grouped(relocated) + QStringLiteral(" moved files found; their locations were updated.");
    if (alreadyIn == 1)
        sentences << QStringLiteral("1 was already in the catalog.");
    else if (alreadyIn > 1)
        sentences << grouped(alreadyIn) + QStringLiteral(" were already in the catalog.");
    return sentences.join(QLatin1Char(' '));
}

QString AddWords::stopped(qint64 added)
{
    return QStringLiteral("Adding stopped: ") + counted(added, "item", "items") + QStringLiteral(" added.");
}

QString AddWords::stopped(qint64 added, qint64 previews, qint64 details, qint64 sharpen, qint64 items)
{
    // Each kind of unfinished work adds a phrase and sets the verb for the closing advice. The
    // verb set here survives only if its phrase stays the only one.
    QStringList texts;
    QString verb;
    if (previews > 0) {
        texts << counted(previews, "preview", "previews") + QStringLiteral(" not made");
        verb = QStringLiteral("make");
    }
    if (details > 0) {
        texts << QStringLiteral("details of ") + counted(details, "item", "items") + QStringLiteral(" not read");
        verb = QStringLiteral("read");
    }
    if (sharpen > 0) {
        texts << counted(sharpen, "preview", "previews") + QStringLiteral(" not sharpened");
        verb = QStringLiteral("sharpen");
    }
    // Nothing was left undone, so the plain count of added items is reported; this is the only use
    // of added here.
    if (texts.isEmpty())
        return stopped(added);
    // No single verb fits several kinds of work. With 3 previews not made and 2 not sharpened, the
    // advice ends "choose Rebuild to finish them."
    if (texts.size() > 1)
        verb = QStringLiteral("finish");
    const QString pronoun = items == 1 ? QStringLiteral("it") : QStringLiteral("them");
    return QStringLiteral("Adding stopped: ") + EmbedStall::listed(texts) + QStringLiteral(". Select ") + pronoun
        + QStringLiteral(" and choose Rebuild to ") + verb + QLatin1Char(' ') + pronoun + QLatin1Char('.');
}

QString StopWords::detailsNotRead(qint64 notRead, qint64 selected)
{
    return grouped(notRead) + QStringLiteral(" of ") + grouped(selected)
        + QStringLiteral(" selected items: details not read yet. Choose Rebuild.");
}

QString EmbedStall::listed(const QStringList& texts)
{
    // value(0) gives an empty string for an empty list, where first() would need an element.
    if (texts.size() <= 1)
        return texts.value(0);
    return texts.mid(0, texts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + texts.last();
}

QString EmbedStall::message(const QStringList& files, const QStringList& drives)
{
    QString drivePhrase;
    if (drives.size() == 1) {
        drivePhrase = QStringLiteral("the drive ") + quoted(drives.first()) + QStringLiteral(" has");
    } else {
        // Any count other than one lands here, so callers must pass at least one drive for the
        // sentence to read properly.
        QStringList names;
        for (const QString& name : drives)
            names << quoted(name);
        drivePhrase = QStringLiteral("the drives ") + listed(names) + QStringLiteral(" have");
    }
    if (files.size() == 1)
        return QStringLiteral("Could not save the changes to ") + quoted(files.first()) + QStringLiteral(": ")
            + drivePhrase + QStringLiteral(" stopped responding. The file was not changed.");
    return QStringLiteral("Could not save the changes to ") + QString::number(files.size()) + QStringLiteral(" files: ")
        + drivePhrase + QStringLiteral(" stopped responding. The files were not changed.");
}

std::optional<EmbedStall::Summary> EmbedStall::summary(const QList<std::pair<QString, QString>>& failures)
{
    const QString prefix = QString::fromLatin1(code);
    QStringList urls;
    QStringList names;
    QStringList drives;
    // Failures with other texts are skipped and don't reach the summary, so a caller has to report
    // those separately.
    for (const auto& [url, text] : failures) {
        if (!text.startsWith(prefix))
            continue;
        urls << url;
        // Only the last path part goes into the message; the summary's files keep the full
        // strings.
        names << url.section(QLatin1Char('/'), -1);
        // What follows the code is the drive's name: "drive-stopped-responding:Backup" gives
        // "Backup". Several files on one drive name it once, in the order first met.
        const QString drive = text.mid(prefix.size());
        if (!drives.contains(drive))
            drives << drive;
    }
    if (urls.isEmpty())
        return std::nullopt;
    return Summary { message(names, drives), urls };
}

EmbedStall::Drive EmbedStall::drive(const QString& path, const QString& startupName)
{
    // A root such as "/Volumes/Photos" gives the name "Photos". A path without such a root counts
    // as being on the startup drive, whose name the caller supplies.
    if (const std::optional<QString> root = FileStateCheck::volumesRoot(PathText::canonical(path)))
        return Drive { *root, root->section(QLatin1Char('/'), -1) };
    return Drive { QStringLiteral("/"), startupName };
}

} // namespace vt
