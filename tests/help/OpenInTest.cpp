#include "help/OpenIn.h"
#include "platform/DesktopLocale.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Desktop entries and a mimeapps.list under a private XDG_DATA_HOME and
// XDG_CONFIG_HOME, read the way the running application reads them.
class OpenInTest : public ::testing::Test {
protected:
    test::TempFolder home;
    test::ScopedEnv dataHome { "XDG_DATA_HOME", home.file(QStringLiteral("data")).toUtf8() };
    // The system's folder stays for its MIME database; its applications are left out below.
    test::ScopedEnv dataDirs { "XDG_DATA_DIRS",
        home.file(QStringLiteral("system")).toUtf8() + ":/usr/share" };
    test::ScopedEnv configHome { "XDG_CONFIG_HOME", home.file(QStringLiteral("config")).toUtf8() };
    test::ScopedEnv configDirs { "XDG_CONFIG_DIRS", home.file(QStringLiteral("etc")).toUtf8() };
    test::ScopedEnv desktop { "XDG_CURRENT_DESKTOP", "X-Cinnamon:GNOME" };
    // The places the lookups are handed.
    OpenIn::Places places;

    void SetUp() override
    {
        QDir().mkpath(apps());
        QDir().mkpath(home.file(QStringLiteral("system/applications")));
        QDir().mkpath(home.file(QStringLiteral("config")));
        app(QStringLiteral("viewer"), "Viewer", "image/jpeg;image/png;");
        app(QStringLiteral("painter"), "Painter", "image/jpeg;");
        app(QStringLiteral("zed"), "Viewer", "image/jpeg;image/png;");
        app(QStringLiteral("vantorelle"), "Vantorelle", "image/jpeg;image/png;image/gif;");
        app(QStringLiteral("movies"), "Movies", "video/mp4;");
        app(QStringLiteral("tool"), "Tool.app Maker.app", "text/plain;");
        write(home.file(QStringLiteral("system/applications/packaged.desktop")),
            "[Desktop Entry]\nType=Application\nName=Packaged\nExec=packaged %F\nMimeType=image/png;\n");
        mimeapps("[Default "
                 "Applications]\nimage/jpeg=missing.desktop;painter.desktop\nimage/png=vantorelle.desktop\n"
                 "video/mp4=movies.desktop\n[Added Associations]\ntext/plain=viewer.desktop;\n"
                 "[Removed Associations]\nimage/png=zed.desktop;\n");
        places = OpenIn::systemPlaces();
        ASSERT_GE(places.applicationDirs.size(), 2);
        EXPECT_EQ(places.applicationDirs[0], apps());
        EXPECT_EQ(places.applicationDirs[1], home.file(QStringLiteral("system/applications")));
        EXPECT_EQ(places.configDirs.value(0), home.file(QStringLiteral("config")));
        EXPECT_EQ(places.configDirs.value(1), home.file(QStringLiteral("etc")));
        EXPECT_EQ(places.desktops, QStringList({ "x-cinnamon", "gnome" }));
        // Only the fixture: the machine's own applications would change the answers.
        auto mine = [this](const QString& path) { return !path.startsWith(home.path()); };
        places.applicationDirs.removeIf(mine);
        places.configDirs.removeIf(mine);
        OpenIn::forgetCache();
    }
    void TearDown() override { OpenIn::forgetCache(); }

    QString apps() const { return home.file(QStringLiteral("data/applications")); }
    QString entry(const QString& id) const
    {
        return apps() + QLatin1Char('/') + id + QStringLiteral(".desktop");
    }
    static void write(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    void app(const QString& id, const char* name, const char* types)
    {
        write(entry(id),
            QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=" + id.toUtf8()
                + " %F\nMimeType=" + types + "\n");
    }
    void mimeapps(const QByteArray& text) { write(home.file(QStringLiteral("config/mimeapps.list")), text); }
};

TEST_F(OpenInTest, KeysAreTagsOfTheFirstFileAndOfAll)
{
    EXPECT_FALSE(OpenIn::key({}));
    const auto key = OpenIn::key({ QStringLiteral("/p/b.PNG"), QStringLiteral("/p/a.jpg"),
        QStringLiteral("/p/c.png"), QStringLiteral("/p/noext") });
    ASSERT_TRUE(key);
    EXPECT_EQ(key->first, QStringLiteral("png"));
    EXPECT_EQ(key->exts, QStringList({ "", "jpg", "png" }));
    // Many files of a few suffixes; names whose point is not an extension's.
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many << QStringLiteral("/p/%1.JPG").arg(i) << QStringLiteral("/p/%1.jpg").arg(i);
    many << QStringLiteral("/p/x.tiff/noext") << QStringLiteral("/p/.heic") << QStringLiteral("/p/a.heic")
         << QStringLiteral("/p/pkg.tiff/") << QStringLiteral("/p/end.") << QStringLiteral("/p/z.JPG");
    const auto ofMany = OpenIn::key(many);
    ASSERT_TRUE(ofMany);
    EXPECT_EQ(ofMany->first, QStringLiteral("jpg"));
    EXPECT_EQ(ofMany->exts, QStringList({ "", "heic", "jpg", "tiff" }));
    EXPECT_EQ(OpenIn::mimeTypeOf(QString()), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(OpenIn::mimeTypeOf(QStringLiteral("jpg")), QStringLiteral("image/jpeg"));
}

TEST_F(OpenInTest, AnswersFromFixtureEntries)
{
    struct Case {
        const char* name;
        QStringList files;
        std::optional<QString> defaultApp;
        QStringList others;
    };
    const QList<Case> cases = {
        // The first installed default wins; the two entries named "Viewer" both show, in the system's order.
        { "jpegs", { "/p/a.jpg", "/p/b b.JPG" }, entry("painter"), { entry("viewer"), entry("zed") } },
        // The default of png is this program: no default; the removed association is gone.
        { "png", { "/p/a.png" }, std::nullopt,
            { home.file(QStringLiteral("system/applications/packaged.desktop")), entry("viewer") } },
        // Painter cannot open png: neither the default nor a candidate.
        { "jpeg then png", { "/p/a.jpg", "/p/b.png" }, std::nullopt, { entry("viewer") } },
        // A type only this program takes, and two types no one application takes.
        { "only this program", { "/p/a.gif" }, std::nullopt, {} },
        { "no common application", { "/p/a.mp4", "/p/b.jpg" }, std::nullopt, {} },
        // A default with no other candidate.
        { "movie", { "/p/a.mp4" }, entry("movies"), {} },
        // An added association counts; with no default listed, the first
        // associated application is the default, the user's added one first.
        { "text", { "/p/notes.txt" }, entry("viewer"), { entry("tool") } },
    };
    for (const Case& c : cases) {
        const OpenInApps answer = OpenIn::apps(c.files, places);
        EXPECT_EQ(answer.defaultApp, c.defaultApp) << c.name;
        EXPECT_EQ(answer.others, c.others) << c.name;
    }
    EXPECT_TRUE(OpenIn::apps({}, places).isEmpty());
    EXPECT_EQ(OpenIn::name(entry("tool")), QStringLiteral("Tool Maker"));
}

TEST_F(OpenInTest, TheDesktopsOwnDefaultIsTheDefault)
{
    // An entry made to be associated with types rather than shown, in a
    // subfolder, named the default by the desktop's own list: it beats the
    // plain list's default, and "Open in" gets it.
    ASSERT_TRUE(QDir().mkpath(apps() + QStringLiteral("/kde")));
    write(apps() + QStringLiteral("/kde/shots.desktop"),
        "[Desktop Entry]\nType=Application\nName=Shots\nExec=shots "
        "%U\nNoDisplay=true\nMimeType=image/jpeg;\n");
    write(home.file(QStringLiteral("config/gnome-mimeapps.list")),
        "[Default Applications]\nimage/jpeg=kde-shots.desktop;\n");
    OpenIn::forgetCache();
    EXPECT_EQ(OpenIn::apps({ QStringLiteral("/p/a.jpg") }, places),
        (OpenInApps { apps() + QStringLiteral("/kde/shots.desktop"),
            { entry("painter"), entry("viewer"), entry("zed") } }));
}

TEST_F(OpenInTest, AnswersAreKeptForTheRun)
{
    const QStringList files { QStringLiteral("/p/a.mp4") };
    EXPECT_FALSE(OpenIn::cached(*OpenIn::key(files)));
    OpenIn::warm(files, places);
    ASSERT_TRUE(test::waitUntil([&] { return OpenIn::cached(*OpenIn::key(files)).has_value(); }));
    // An application installed later is not seen for a key already answered.
    app(QStringLiteral("player"), "Player", "video/mp4;");
    EXPECT_TRUE(OpenIn::apps(files, places).others.isEmpty());
    EXPECT_EQ(OpenIn::apps({ QStringLiteral("/q/other.MP4") }, places).others, QStringList());
    OpenIn::forgetCache();
    EXPECT_EQ(OpenIn::apps(files, places).others, QStringList({ entry("player") }));
}

TEST_F(OpenInTest, AnEntryWhoseCommandIsRefusedIsNotOffered)
{
    // The file would stand inside an argument; the entry says it takes jpegs,
    // is the user's default for gifs and was added for text.
    write(entry(QStringLiteral("inside")),
        "[Desktop Entry]\nType=Application\nName=Inside\nExec=inside "
        "\"--open=%f\"\nMimeType=image/jpeg;image/gif;\n");
    mimeapps("[Default Applications]\nimage/gif=inside.desktop\n[Added "
             "Associations]\ntext/plain=inside.desktop;\n");
    OpenIn::forgetCache();
    // With no default listed the first associated application is the default:
    // it is not the refused one.
    EXPECT_EQ(OpenIn::apps({ QStringLiteral("/p/a.jpg") }, places),
        (OpenInApps { entry("painter"), { entry("viewer"), entry("zed") } }));
    EXPECT_TRUE(OpenIn::apps({ QStringLiteral("/p/a.gif") }, places).isEmpty());
    EXPECT_EQ(OpenIn::apps({ QStringLiteral("/p/notes.txt") }, places), (OpenInApps { entry("tool"), {} }));
    // Chosen all the same (an entry changed since the menu was made), it starts nothing.
    EXPECT_TRUE(OpenIn::commands(entry(QStringLiteral("inside")), { QStringLiteral("/p/a.jpg") }).isEmpty());
    EXPECT_EQ(OpenIn::open({ home.file(QStringLiteral("a.jpg")) }, entry(QStringLiteral("inside"))),
        OpenIn::Opened::failed);
}

TEST(DesktopEntryTest, UndoesTheEscapesOfStringValues)
{
    const auto entry
        = OpenIn::parseEntry("[Desktop Entry]\nType=Application\nName=\\sTwo\\tParts\\\\\n"
                             "Icon=my\\sicon\\;\\q\nExec=viewer --a\\sb \"C:\\\\\\\\Program Files\" "
                             "\"a\\\\\"b\" \"x\\ny\\rz\" %f \\\nMimeType=image/jpeg;\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, QStringLiteral(" Two\tParts\\"));
    // An escape the rules do not know for strings keeps its backslash.
    EXPECT_EQ(entry->icon, QStringLiteral("my icon\\;\\q"));
    EXPECT_EQ(
        entry->exec, QStringLiteral("viewer --a b \"C:\\\\Program Files\" \"a\\\"b\" \"x\ny\rz\" %f \\"));
    EXPECT_TRUE(entry->location.isEmpty());
    // The same Exec without the stray backslash at its end, as launched.
    DesktopEntry launchable = *entry;
    launchable.exec.chop(2);
    launchable.location = QStringLiteral("/apps/viewer.desktop");
    EXPECT_FALSE(OpenIn::runnable(*entry));
    EXPECT_EQ(OpenIn::commandsFor(launchable, { QStringLiteral("/p/a.jpg") }),
        QList<QStringList>({ { "viewer", "--a", "b", "C:\\Program Files", "a\"b", "x\ny\rz", "/p/a.jpg" } }));
}

// The name shown is the translation the user's language picks, by the
// Desktop Entry rules, else the untranslated one.
TEST(DesktopEntryTest, TheNameIsTheUsersLanguagesTranslation)
{
    const QByteArray bytes = "[Desktop Entry]\nType=Application\nExec=viewer %f\nName=Viewer\n"
                             "Name[de]=Betrachter\nName[de_AT]=Anschauer\nName[sr@Latn]=Pregledac\n"
                             "Name[sr]=Pregled\nName[pt_BR]=Visualizador\\sBR\n"
                             "[Desktop Action New]\nName[fr]=Nouveau\n";
    const struct {
        const char* locale;
        const char* name;
    } cases[] = {
        { "de_DE.UTF-8", "Betrachter" },
        { "de_AT.UTF-8", "Anschauer" },
        { "de", "Betrachter" },
        { "sr_YU@Latn", "Pregledac" },
        { "sr_YU", "Pregled" },
        { "pt_BR.UTF-8", "Visualizador BR" },
        { "pt_PT", "Viewer" },
        { "fr_FR", "Viewer" }, // another group's translation is not the entry's
        { "C.UTF-8", "Viewer" },
    };
    for (const auto& c : cases) {
        const auto entry = OpenIn::parseEntry(bytes, DesktopLocale::keys(QString::fromLatin1(c.locale)));
        ASSERT_TRUE(entry) << c.locale;
        EXPECT_EQ(entry->name, QString::fromUtf8(c.name)) << c.locale;
    }
    // A list of languages: the first that the entry translates into.
    const auto listed = OpenIn::parseEntry(bytes, DesktopLocale::fromVariables("fr:pt_BR:de", "", "", ""));
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->name, QStringLiteral("Visualizador BR"));
}

TEST(MimeAppsTest, ReadsTheThreeGroups)
{
    const MimeApps apps = OpenIn::parseMimeApps("# note\n[Default Applications]\nimage/jpeg = a.desktop; "
                                                "b.desktop;a.desktop;;\n[Other]\nimage/png=x\n"
                                                "[Added Associations]\nimage/png=c.desktop\n[Removed "
                                                "Associations]\nimage/png=d.desktop;\nbroken line\n");
    EXPECT_EQ(apps.defaults.value(QStringLiteral("image/jpeg")), QStringList({ "a.desktop", "b.desktop" }));
    EXPECT_FALSE(apps.defaults.contains(QStringLiteral("image/png")));
    EXPECT_EQ(apps.added.value(QStringLiteral("image/png")), QStringList({ "c.desktop" }));
    EXPECT_EQ(apps.removed.value(QStringLiteral("image/png")), QStringList({ "d.desktop" }));
}

} // namespace
} // namespace vt
