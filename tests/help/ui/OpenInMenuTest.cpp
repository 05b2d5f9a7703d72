/*
 * Checks the two menu items that OpenInMenu builds for a set of files. SetUp writes a few desktop
 * entries and a mimeapps.list into a temporary folder and points mine at it, so the result does
 * not hang on the applications installed on the machine. OpenIn keeps a cache that outlives a
 * fixture, which is why it is emptied both before and after a test.
 */
#include "help/ui/OpenInMenu.h"
#include "help/OpenIn.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

namespace vt {
namespace {

class OpenInMenuTest : public ::testing::Test {
protected:
    test::TempFolder home;
    OpenIn::Places mine;

    void SetUp() override
    {
        const QString apps = home.file(QStringLiteral("applications"));
        QDir().mkpath(apps);
        // ASSERT_TRUE returns from the function it stands in, so a failure ends this lambda but
        // not SetUp.
        auto write = [](const QString& path, const QByteArray& text) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        auto app = [&](const char* id, const char* name, const char* types) {
            write(apps + QLatin1Char('/') + QLatin1String(id) + QStringLiteral(".desktop"),
                QByteArray("[Desktop Entry]\nType=Application\nName=") + name
                    + "\nExec=true %F\nMimeType=" + types + "\n");
        };
        app("viewer", "Viewer & Co", "image/jpeg;image/png;");
        app("painter", "Painter", "image/jpeg;");
        app("movies", "Movies", "video/mp4;");
        // The default for pngs is this program, which the menus leave out.
        app("vantorelle", "Vantorelle", "image/png;");
        write(home.file(QStringLiteral("mimeapps.list")),
            "[Default Applications]\nimage/jpeg=painter.desktop\nvideo/mp4=movies.desktop\n"
            "image/png=vantorelle.desktop\n");
        mine.applicationDirs = { apps };
        mine.configDirs = { home.path() };
        OpenIn::forgetCache();
    }
    void TearDown() override { OpenIn::forgetCache(); }

    // Writes a separator as "-". No menu and an empty menu both give an empty list, so the test
    // checks the menu pointer separately.
    static QStringList titles(QMenu* menu)
    {
        QStringList out;
        if (!menu)
            return out;
        for (QAction* action : menu->actions())
            out.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    }
};

TEST_F(OpenInMenuTest, ItemsFollowTheAnswer)
{
    QMenu menu;
    struct Case {
        const char* name;
        QStringList files;
        bool enabled;
        const char* first;
        bool firstEnabled;
        bool secondEnabled;
        QStringList submenu;
    };
    // For a.jpg the default, Painter, comes first, then a separator and the others. For a.png the
    // default is this program, so the first item names nothing and is disabled, while Viewer stays
    // on offer. With enabled false the default is still named, but both items are disabled and no
    // submenu is made. An ampersand is doubled because a single one marks a shortcut letter in a
    // menu text.
    const QList<Case> cases = {
        { "no files", {}, true, "Open in\u2026", false, false, {} },
        { "default and another", { "/p/a.jpg" }, true, "Open in Painter", true, true,
            { "Painter (default)", "-", "Viewer && Co" } },
        { "no default", { "/p/a.png" }, true, "Open in\u2026", false, true, { "Viewer && Co" } },
        { "a lone default", { "/p/a.mp4" }, true, "Open in Movies", true, true, { "Movies (default)" } },
        { "during a slideshow", { "/p/a.jpg" }, false, "Open in Painter", false, false, {} },
        { "no application", { "/p/a.xyz-none" }, true, "Open in\u2026", false, false, {} },
    };
    for (const Case& c : cases) {
        const QList<QAction*> items = OpenInMenu::items(c.files, c.enabled, &menu, mine);
        // Stops here on a wrong count, since the lines below index both items.
        ASSERT_EQ(items.size(), 2) << c.name;
        EXPECT_EQ(items[0]->text(), QString::fromUtf8(c.first)) << c.name;
        EXPECT_EQ(items[0]->isEnabled(), c.firstEnabled) << c.name;
        EXPECT_EQ(items[1]->text(), QStringLiteral("Open With")) << c.name;
        EXPECT_EQ(items[1]->isEnabled(), c.secondEnabled) << c.name;
        EXPECT_EQ(items[1]->menu() != nullptr, !c.submenu.isEmpty()) << c.name;
        EXPECT_EQ(titles(items[1]->menu()), c.submenu) << c.name;
    }
}

} // namespace
} // namespace vt
