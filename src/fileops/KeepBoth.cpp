#include "fileops/KeepBoth.h"

#include "platform/PathText.h"

#include <QFileInfo>

namespace vt::KeepBoth {

namespace {

QString folderNameOf(const QString& path)
{
    return QFileInfo(QFileInfo(path).path()).fileName();
}

QString quoted(const QString& text)
{
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

} // namespace

FilePrompts::Alert alert(const QList<Case>& cases, Kind kind, bool forward)
{
    FilePrompts::Alert a;
    a.escapeIndex = 1;
    if (cases.size() == 1) {
        const Case& one = cases.first();
        a.message = QStringLiteral("An item named ") + quoted(PathText::lastComponent(one.wanted))
            + QStringLiteral(" already exists in the folder ") + quoted(folderNameOf(one.wanted)) + u'.';
        a.informative = QStringLiteral("The other file will not be changed.");
        switch (kind) {
        case Kind::rename:
            a.buttons = { QStringLiteral("Rename to ") + quoted(PathText::lastComponent(one.free)),
                QStringLiteral("Keep as ") + quoted(PathText::lastComponent(one.current)) };
            break;
        case Kind::move:
            a.buttons = { (forward ? QStringLiteral("Move as ") : QStringLiteral("Move Back as "))
                    + quoted(PathText::lastComponent(one.free)),
                QStringLiteral("Leave in ") + quoted(folderNameOf(one.current)) };
            break;
        case Kind::trash:
            a.buttons = { QStringLiteral("Put Back as ") + quoted(PathText::lastComponent(one.free)),
                QStringLiteral("Leave in Trash") };
            a.informative = QStringLiteral("The file in the Trash will be put back in ")
                + quoted(folderNameOf(one.wanted)) + QStringLiteral(" as ")
                + quoted(PathText::lastComponent(one.free))
                + QStringLiteral(". The other file will not be changed.");
            break;
        }
        return a;
    }
    a.message = QString::number(cases.size())
        + QStringLiteral(" items with these names already exist in their folders.");
    QString verb = QStringLiteral("put back");
    if (forward)
        verb = kind == Kind::rename ? QStringLiteral("renamed") : QStringLiteral("moved");
    a.informative = QStringLiteral("They will be ") + verb
        + QStringLiteral(" with a number added (for example ")
        + quoted(PathText::lastComponent(cases.first().free))
        + QStringLiteral("). The other files will not be changed.");
    a.buttons = { QStringLiteral("Keep Both"),
        kind == Kind::trash ? QStringLiteral("Leave in Trash") : QStringLiteral("Leave as They Are") };
    return a;
}

bool ask(FilePrompts& prompts, const QList<Case>& cases, Kind kind, bool forward)
{
    if (cases.isEmpty())
        return true;
    return prompts.ask(alert(cases, kind, forward)).index == 0;
}

} // namespace vt::KeepBoth
