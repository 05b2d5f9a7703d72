/*
 * Supplies the words for the states of an item's file, fixed texts apart from two built around a
 * drive name, which the list's status text and the legend share, so an edit here can show in both.
 */
#include "filestate/FileStateWords.h"

#include <QLocale>

namespace vt::FileStateWords {

QString notFound()
{
    return QStringLiteral("File not found");
}

QString replaced()
{
    return QStringLiteral("A different file is now at this location");
}

QString inTrash()
{
    return QStringLiteral("In the Trash");
}

QString driveNotConnected(const QString& driveName)
{
    // Asked for every item of a drive: the last text is handed out again,
    // shared, rather than made anew for each.
    thread_local QString lastName;
    thread_local QString lastText;
    // A thread's first call with an empty name would match the fresh lastName, so the empty
    // lastText is what forces the text to be built.
    if (lastText.isEmpty() || driveName != lastName) {
        lastName = driveName;
        lastText = QStringLiteral("Drive not connected: ") + driveName;
    }
    return lastText;
}

QString driveNotAnswering(const QString& driveName, const QDateTime& since, const QDateTime& now)
{
    const QLocale locale;
    // Only the dates are compared: at 00:10 a drive silent since 23:50 gets its date too, as the
    // time alone would read as today's.
    const QString when = since.date() == now.date() ? locale.toString(since.time(), QLocale::ShortFormat)
                                                    : locale.toString(since, QLocale::ShortFormat);
    return QStringLiteral("“") + driveName + QStringLiteral("” is not answering (since ") + when
        + QStringLiteral("). Stop ends the work at once.");
}

QString cloudOnly()
{
    return QStringLiteral("In the cloud, not downloaded");
}

QString changedByApp()
{
    return QStringLiteral("Changed by another app");
}

QString available()
{
    return QStringLiteral("Available");
}

QString thisComputersDisk()
{
    return QStringLiteral("this computer’s disk");
}

QString replacedShort()
{
    return QStringLiteral("Replaced");
}

QString cloudOnlyShort()
{
    return QStringLiteral("In the cloud");
}

} // namespace vt::FileStateWords
