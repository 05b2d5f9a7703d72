#include "fileops/DropWords.h"

#include <QLocale>

namespace vt::DropWords {

namespace {

QString grouped(qint64 n)
{
    return QLocale().toString(n);
}

QString verb(bool moving)
{
    return moving ? QStringLiteral("moved") : QStringLiteral("copied");
}

QString quoted(const QString& text)
{
    return QStringLiteral("\u201c") + text + QStringLiteral("\u201d");
}

} // namespace

QString progress(bool moving, qint64 done, qint64 total)
{
    return (moving ? QStringLiteral("Moving ") : QStringLiteral("Copying ")) + grouped(done)
        + QStringLiteral(" of ") + grouped(total) + QStringLiteral("\u2026");
}

QString stopped(bool moving, qint64 done, qint64 total)
{
    const QString v = verb(moving);
    const qint64 left = std::max<qint64>(0, total - done);
    if (total == 1)
        return done == 1 ? QStringLiteral("The file was ") + v + QLatin1Char('.')
                         : QStringLiteral("The file was not ") + v + QLatin1Char('.');
    if (done == 0)
        return QStringLiteral("None of the ") + grouped(total) + QStringLiteral(" files were ") + v
            + QLatin1Char('.');
    QString text = grouped(done) + QStringLiteral(" of ") + grouped(total) + QStringLiteral(" files ") + v
        + QLatin1Char('.');
    if (left == 1)
        text += QStringLiteral(" The other file was not ") + v + QLatin1Char('.');
    else if (left > 1)
        text += QStringLiteral(" The other ") + grouped(left) + QStringLiteral(" were not ") + v
            + QLatin1Char('.');
    return text;
}

QString filesMoved(qint64 count)
{
    if (count == 1)
        return QStringLiteral("1 file moved.");
    return grouped(count) + QStringLiteral(" files moved.");
}

QString lost(const QStringList& names)
{
    if (names.size() == 1)
        return quoted(names.first())
            + QStringLiteral(
                " was moved, but Vantorelle could not find where. Use Find \u25b8 Locate Missing\u2026 to "
                "find it.");
    return QString::number(names.size())
        + QStringLiteral(" files were moved, but Vantorelle could not find where. Use Find \u25b8 Locate "
                         "Missing\u2026 to find them.");
}

QString movedToDrive(const QStringList& names, int count, const QStringList& sourceDrives)
{
    QString subject;
    QString verbPhrase;
    if (count == 1) {
        subject = quoted(names.isEmpty() ? QStringLiteral("1 item") : names.first());
        verbPhrase = QStringLiteral("the original was");
    } else {
        subject = QString::number(count) + QStringLiteral(" items");
        verbPhrase = QStringLiteral("the originals were");
    }
    QString place;
    if (sourceDrives.isEmpty())
        place = QStringLiteral("their drive");
    else if (sourceDrives.size() == 1)
        place = quoted(sourceDrives.first());
    else
        place = QStringLiteral("their drives");
    return QStringLiteral("You moved ") + subject + QStringLiteral(" to a different drive, and ") + verbPhrase
        + QStringLiteral(" deleted from ") + place + QStringLiteral(". Press Ctrl+Z to undo.");
}

} // namespace vt::DropWords
