#include "details/RebuildWords.h"

#include <QLocale>

namespace vt::RebuildWords {

namespace {

QString count(qint64 n)
{
    return QLocale().toString(n);
}

} // namespace

QString beingWritten()
{
    return QStringLiteral("it is being written right now; try again when that has finished");
}

QString couldNotRead()
{
    return QStringLiteral("File missing or unreadable at its known path");
}

QString changedDuringRebuild()
{
    return QStringLiteral("changed-during-rebuild");
}

QString summary(int rebuilt, int leftOver, const QStringList& failures)
{
    int unread = 0;
    int changed = 0;
    int refused = 0;
    for (const QString& message : failures) {
        if (message == couldNotRead())
            ++unread;
        else if (message == changedDuringRebuild())
            ++changed;
        else
            ++refused;
    }
    QStringList sentences;
    // A stopped run names what it rebuilt only when it rebuilt something.
    if (rebuilt >= 1 || (failures.isEmpty() && leftOver <= 0))
        sentences << (rebuilt == 1 ? QStringLiteral("1 item rebuilt.")
                                   : count(rebuilt) + QStringLiteral(" items rebuilt."));
    if (leftOver > 0) {
        const bool other = !sentences.isEmpty();
        QString lead;
        if (leftOver == 1)
            lead = other ? QStringLiteral("The other item was") : QStringLiteral("1 item was");
        else
            lead = (other ? QStringLiteral("The other ") : QString()) + count(leftOver)
                + QStringLiteral(" items were");
        sentences << lead + QStringLiteral(" not rebuilt; choose Rebuild Item again to finish.");
    }
    if (refused == 1)
        sentences << QStringLiteral("Could not rebuild 1 file. Nothing was changed.");
    else if (refused > 1)
        sentences << QStringLiteral("Could not rebuild ") + count(refused)
                + QStringLiteral(" files. Nothing was changed.");
    if (unread == 1)
        sentences << QStringLiteral("1 file could not be read; it shows as File not found.");
    else if (unread > 1)
        sentences << count(unread) + QStringLiteral(" files could not be read; they show as File not found.");
    if (changed == 1)
        sentences << QStringLiteral(
            "1 item was not rebuilt because you changed it during Rebuild. Your change is kept.");
    else if (changed > 1)
        sentences << count(changed)
                + QStringLiteral(" items were not rebuilt because you changed them during Rebuild. Your "
                                 "changes are kept.");
    return sentences.join(QLatin1Char(' '));
}

} // namespace vt::RebuildWords
