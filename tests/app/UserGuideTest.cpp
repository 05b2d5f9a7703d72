#include "RunningApp.h"
#include "app/FullDiskAccessGate.h"
#include "app/ui/AppDelegate.h"
#include "app/ui/ClosePrompts.h"
#include "app/ui/QuitGate.h"
#include "app/ui/ZoomKeyMainMenu.h"
#include "find/FindFields.h"
#include "find/FindWords.h"
#include "help/HelpMarkdown.h"
#include "help/ui/HelpWindow.h"
#include "support/TestSupport.h"
#include "ui/AppWiring.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace vt {
namespace {

QString plainTitle(QString title)
{
    title.replace(QStringLiteral("&&"), QStringLiteral("\u0001"));
    title.remove(QLatin1Char('&'));
    title.replace(QStringLiteral("\u0001"), QStringLiteral("&"));
    return title;
}

// The item or submenu at the end of a path such as "View ▸ Zoom ▸ Zoom In".
QAction* itemAt(const ZoomKeyMainMenu& bar, const QStringList& path)
{
    const QMenu* menu = nullptr;
    for (const QMenu* top : bar.menus())
        if (plainTitle(top->title()) == path.first())
            menu = top;
    if (!menu)
        return nullptr;
    QAction* found = menu->menuAction();
    for (qsizetype i = 1; i < path.size(); ++i) {
        if (!menu)
            return nullptr;
        found = nullptr;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && plainTitle(action->text()) == path[i])
                found = action;
        if (!found)
            return nullptr;
        menu = found->menu();
    }
    return found;
}

// A key as the guide writes it: modifiers joined by "+", then a key name or
// one sign ("Ctrl++", "Alt+Shift+Ctrl+E", "Ctrl+,").
const QRegularExpression& keyPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\b(?:(?:Ctrl|Alt|Shift)\\+)+(?:[A-Za-z][A-Za-z0-9]*|[0-9]|[^\\sA-Za-z0-9])"));
    return pattern;
}

struct GuideFixture : test::RunningApp {
    QString guide;

    void SetUp() override
    {
        launch();
        // The guide the Help menu shows.
        QFile file(HelpWindow::guidePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << HelpWindow::guidePath().toStdString();
        guide = QString::fromUtf8(file.readAll());
        ASSERT_FALSE(guide.isEmpty());
    }

    const ZoomKeyMainMenu& bar() const { return *delegate->mainMenu(); }
};

// Every bold menu path of the guide is a menu item of the running application,
// and a key in brackets right after it is that item's key.
TEST_F(GuideFixture, EveryMenuPathAndItsKeyIsInTheMenus)
{
    static const QRegularExpression pathPattern(
        QStringLiteral("\\*\\*([^*]+ \u25B8 [^*]+)\\*\\*(?: \\(((?:(?:Ctrl|Alt|Shift)\\+)+[^)]+)\\))?"));
    QStringList faults;
    int paths = 0;
    for (auto it = pathPattern.globalMatch(guide); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++paths;
        const QStringList path = m.captured(1).split(QStringLiteral(" \u25B8 "));
        const QAction* item = itemAt(bar(), path);
        if (!item) {
            faults << QStringLiteral("no menu item %1").arg(m.captured(1));
            continue;
        }
        if (!m.captured(2).isEmpty()) {
            const QKeySequence named = QKeySequence::fromString(m.captured(2), QKeySequence::PortableText);
            if (named.isEmpty() || item->shortcut() != named)
                faults << QStringLiteral("%1 has the key %2, not %3")
                              .arg(m.captured(1), item->shortcut().toString(QKeySequence::PortableText),
                                  m.captured(2));
        }
    }
    EXPECT_GT(paths, 10) << "the guide's menu paths were not found";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// Every key the guide names anywhere is the key of a menu item.
TEST_F(GuideFixture, EveryKeyTheGuideNamesIsAMenuKey)
{
    QList<QKeySequence> keys;
    for (const QAction* item : bar().items())
        if (!item->shortcut().isEmpty())
            keys << item->shortcut();
    ASSERT_FALSE(keys.isEmpty());
    QStringList faults;
    int named = 0;
    for (auto it = keyPattern().globalMatch(guide); it.hasNext();) {
        const QString key = it.next().captured();
        ++named;
        const QKeySequence sequence = QKeySequence::fromString(key, QKeySequence::PortableText);
        if (sequence.isEmpty() || !keys.contains(sequence))
            faults << key;
    }
    EXPECT_GT(named, 10) << "the guide's keys were not found";
    EXPECT_TRUE(faults.isEmpty()) << "no menu item has the key: "
                                  << faults.join(QStringLiteral(", ")).toStdString();
}

// The pattern sees keys with signs and chains of modifiers, and nothing else.
TEST(UserGuideKeysTest, KeysAreReadAsWritten)
{
    const QString text
        = QStringLiteral("(Ctrl++) or (Ctrl+-), Ctrl+0, (Ctrl+,), Alt+Shift+Ctrl+E, Ctrl+Backspace, "
                         "Alt+1 to Alt+5; Shift-click, Ctrl-click, CtrlX+Y");
    QStringList found;
    for (auto it = keyPattern().globalMatch(text); it.hasNext();)
        found << it.next().captured();
    EXPECT_EQ(found,
        QStringList({ "Ctrl++", "Ctrl+-", "Ctrl+0", "Ctrl+,", "Alt+Shift+Ctrl+E", "Ctrl+Backspace", "Alt+1",
            "Alt+5" }));
    EXPECT_EQ(QKeySequence::fromString(QStringLiteral("Ctrl++"), QKeySequence::PortableText),
        QKeySequence(Qt::ControlModifier | Qt::Key_Plus));
    EXPECT_EQ(QKeySequence::fromString(QStringLiteral("Alt+Shift+Ctrl+E"), QKeySequence::PortableText),
        QKeySequence(Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier | Qt::Key_E));
}

// Every field name the query parser knows is in the guide, and every field term
// the guide shows is one the parser knows.
TEST_F(GuideFixture, EveryQueryFieldIsDocumented)
{
    QSet<QString> spans;
    static const QRegularExpression code(QStringLiteral("`([^`]+)`"));
    for (auto it = code.globalMatch(guide); it.hasNext();)
        spans.insert(it.next().captured(1));
    QStringList names = FindQuery::textPrefixes().keys();
    for (const QSet<QString>* set :
        { &FindQuery::numberPrefixes(), &FindQuery::datePrefixes(), &FindQuery::enumPrefixes() })
        names += QStringList(set->begin(), set->end());
    names.sort();
    ASSERT_GT(names.size(), 70);
    QStringList missing;
    for (const QString& name : names)
        if (!spans.contains(name))
            missing << name;
    EXPECT_TRUE(missing.isEmpty()) << "not in the guide: "
                                   << missing.join(QStringLiteral(", ")).toStdString();

    static const QRegularExpression term(QStringLiteral("^-?([A-Za-z]+)(?::|>=|<=|>|<|=)"));
    QStringList unknown;
    for (const QString& span : spans) {
        const QRegularExpressionMatch m = term.match(span);
        if (m.hasMatch() && !FindQuery::isField(m.captured(1).toLower()))
            unknown << span;
    }
    EXPECT_TRUE(unknown.isEmpty()) << "not fields: " << unknown.join(QStringLiteral(", ")).toStdString();
}

// A section the find bar's help sends the reader to is a heading of the guide.
TEST_F(GuideFixture, TheFindHelpNamesASectionOfTheGuide)
{
    QStringList headings;
    for (const HelpMarkdown::Heading& heading : HelpMarkdown::render(guide).headings)
        headings << heading.text;
    static const QRegularExpression quoted(QStringLiteral("\u201C([^\u201D]+)\u201D"));
    const QRegularExpressionMatch section = quoted.match(FindWords::cheatSheetFooter());
    ASSERT_TRUE(section.hasMatch());
    EXPECT_TRUE(headings.contains(section.captured(1)))
        << section.captured(1).toStdString() << " is not a heading of the guide";
}

} // namespace
} // namespace vt
