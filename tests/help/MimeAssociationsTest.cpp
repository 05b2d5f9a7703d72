#include "help/MimeAssociations.h"

#include "help/OpenIn.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace vt {
namespace {

// A desktop made of folders: the user's data and config folders, two system
// data folders and a system config folder, each written by a case. What we
// answer for a type is compared with what `gio mime` answers for the same
// folders.
class MimeAssociationsTest : public ::testing::Test {
protected:
    test::TempFolder root;
    QString gio = test::findTool(QStringLiteral("gio"));
    QString indexer = test::findTool(QStringLiteral("update-desktop-database"));

    QStringList applicationDirs() const
    {
        return { root.file(QStringLiteral("data/applications")),
            root.file(QStringLiteral("sys1/applications")), root.file(QStringLiteral("sys2/applications")) };
    }
    QStringList configDirs() const
    {
        return { root.file(QStringLiteral("config")), root.file(QStringLiteral("etc")) };
    }

    void reset()
    {
        for (const char* dir : { "data", "sys1", "sys2", "config", "etc" })
            QDir(root.file(QString::fromLatin1(dir))).removeRecursively();
        for (const QString& dir : applicationDirs() + configDirs())
            ASSERT_TRUE(QDir().mkpath(dir));
        // gio finds the shared MIME database through its data folders; these
        // give it that and no applications of the machine.
        ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("mimedb"))));
        QFile::link(QStringLiteral("/usr/share/mime"), root.file(QStringLiteral("mimedb/mime")));
    }

    void write(const QString& name, const QByteArray& text)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(root.file(name)).path()));
        ASSERT_TRUE(root.write(name, text)) << name.toStdString();
    }

    struct GioAnswer {
        std::optional<QString> defaultApp;
        QStringList apps;
    };

    // gio reads the types of entries from each folder's index only, so the
    // folders are indexed first; we read the entries themselves.
    GioAnswer askGio(const QString& type, const QString& desktop)
    {
        for (const QString& dir : applicationDirs()) {
            QProcess index;
            index.start(indexer, { dir });
            EXPECT_TRUE(index.waitForFinished(120000));
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.file(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_DATA_DIRS"),
            root.file(QStringLiteral("sys1")) + QLatin1Char(':') + root.file(QStringLiteral("sys2"))
                + QLatin1Char(':') + root.file(QStringLiteral("mimedb")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.file(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), root.file(QStringLiteral("etc")));
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
        env.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("C"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        process.setProcessEnvironment(env);
        process.start(gio, { QStringLiteral("mime"), type });
        EXPECT_TRUE(process.waitForFinished(120000));
        GioAnswer answer;
        static const QRegularExpression defaultLine(QStringLiteral("^Default application for .*: (\\S+)$"));
        bool registered = false;
        for (const QString& line :
            QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (const auto match = defaultLine.match(line); match.hasMatch())
                answer.defaultApp = match.captured(1);
            if (line.startsWith(QLatin1Char('\t'))) {
                if (registered)
                    answer.apps.append(line.trimmed());
                continue;
            }
            registered = line == QLatin1String("Registered applications:");
        }
        return answer;
    }
};

// An entry of an application whose program is there (gio leaves out one whose
// program is not; we do not look for it).
QByteArray app(const char* name, const char* types, const char* more = "")
{
    return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=true %F\nMimeType=" + types
        + "\n" + more;
}

struct File {
    const char* name;
    QByteArray text;
};

struct Case {
    const char* what;
    QList<File> files;
    const char* desktop;
    QStringList types;
    // Set where we answer otherwise by design, with the reason beside it.
    std::optional<QString> ourDefault = std::nullopt;
};

TEST_F(MimeAssociationsTest, DefaultsAndApplicationsAreWhatGioAnswers)
{
    ASSERT_FALSE(gio.isEmpty());
    ASSERT_FALSE(indexer.isEmpty());
    const QByteArray jpeg = "image/jpeg;";
    const QList<Case> cases = {
        { "the user's list before the system's config list before the data folders' lists",
            { { "data/applications/a.desktop", app("A", jpeg) },
                { "data/applications/b.desktop", app("B", jpeg) },
                { "sys1/applications/c.desktop", app("C", jpeg) },
                { "config/mimeapps.list", "[Default Applications]\nimage/jpeg=b.desktop\n" },
                { "etc/mimeapps.list", "[Default Applications]\nimage/jpeg=c.desktop\n" },
                { "sys1/applications/mimeapps.list", "[Default Applications]\nimage/jpeg=a.desktop\n" } },
            "", { "image/jpeg" } },
        { "a system config list before the data folders' lists",
            { { "data/applications/a.desktop", app("A", jpeg) },
                { "sys1/applications/c.desktop", app("C", jpeg) },
                { "etc/mimeapps.list", "[Default Applications]\nimage/jpeg=c.desktop\n" },
                { "data/applications/mimeapps.list", "[Default Applications]\nimage/jpeg=a.desktop\n" } },
            "", { "image/jpeg" } },
        { "the first desktop's list, then the next desktop's, then the folder's own",
            { { "data/applications/a.desktop", app("A", jpeg) },
                { "data/applications/b.desktop", app("B", jpeg) },
                { "data/applications/c.desktop", app("C", jpeg) },
                { "config/mimeapps.list", "[Default Applications]\nimage/jpeg=a.desktop\n" },
                { "config/gnome-mimeapps.list", "[Default Applications]\nimage/jpeg=b.desktop\n" },
                { "config/ubuntu-mimeapps.list",
                    "[Default Applications]\nimage/jpeg=missing.desktop;c.desktop\n" } },
            "Ubuntu:GNOME", { "image/jpeg" } },
        { "another desktop's list is not read",
            { { "data/applications/a.desktop", app("A", jpeg) },
                { "data/applications/b.desktop", app("B", jpeg) },
                { "config/mimeapps.list", "[Default Applications]\nimage/jpeg=a.desktop\n" },
                { "config/gnome-mimeapps.list", "[Default Applications]\nimage/jpeg=b.desktop\n" } },
            "KDE", { "image/jpeg" } },
        { "a desktop list in a system folder, after the user's own list",
            { { "data/applications/a.desktop", app("A", jpeg) },
                { "data/applications/b.desktop", app("B", jpeg) },
                { "sys2/applications/gnome-mimeapps.list", "[Default Applications]\nimage/jpeg=b.desktop\n" },
                { "sys2/applications/mimeapps.list", "[Default Applications]\nimage/jpeg=a.desktop\n" } },
            "GNOME", { "image/jpeg" } },
        { "a desktop's list names defaults only: its added association is ignored",
            { { "data/applications/png.desktop", app("Png", "image/png;") },
                { "data/applications/z.desktop", app("Z", jpeg) },
                { "config/gnome-mimeapps.list", "[Added Associations]\nimage/jpeg=png.desktop\n" } },
            "GNOME", { "image/jpeg" } },
        { "a default that stays out of menus (NoDisplay) is the default",
            { { "data/applications/a.desktop", app("A", jpeg) },
                { "sys1/applications/viewer.desktop", app("Viewer", jpeg, "NoDisplay=true\n") },
                { "config/gnome-mimeapps.list", "[Default Applications]\nimage/jpeg=viewer.desktop\n" } },
            "GNOME", { "image/jpeg" } },
        // gio leaves the deleted id out of its applications but takes the copy
        // further down as the default, which the menus could then not offer.
        { "a Hidden entry deletes its id from the folders after it",
            { { "data/applications/h.desktop", "[Desktop Entry]\nHidden=true\n" },
                { "sys1/applications/h.desktop", app("H", jpeg) },
                { "sys1/applications/b.desktop", app("B", jpeg) },
                { "config/mimeapps.list", "[Default Applications]\nimage/jpeg=h.desktop;b.desktop\n" } },
            "", { "image/jpeg" }, QStringLiteral("b.desktop") },
        { "an entry in a subfolder has the folder in its id; it hides the same id further down",
            { { "data/applications/kde/foo.desktop", app("Foo", jpeg) },
                { "sys1/applications/kde-foo.desktop", app("Foo", "image/png;") },
                { "data/applications/a.desktop", app("A", "image/jpeg;image/png;") },
                { "config/mimeapps.list", "[Default Applications]\nimage/jpeg=kde-foo.desktop\n" } },
            "", { "image/jpeg", "image/png" } },
        { "an entry whose TryExec program is missing is not installed",
            { { "data/applications/t.desktop", app("T", jpeg, "TryExec=vt-no-such-program\n") },
                { "data/applications/u.desktop", app("U", jpeg, "TryExec=/bin/true\n") },
                { "data/applications/b.desktop", app("B", jpeg) },
                { "config/mimeapps.list", "[Default Applications]\nimage/jpeg=t.desktop;u.desktop\n" } },
            "", { "image/jpeg" } },
        { "aliases of the shared MIME database in entries and lists",
            { { "data/applications/old.desktop", app("Old", "image/pjpeg;") },
                { "data/applications/b.desktop", app("B", jpeg) },
                { "data/applications/heif.desktop", app("Heif", "image/heif;") },
                { "config/mimeapps.list",
                    "[Default Applications]\nimage/pjpeg=old.desktop\nimage/heic=heif.desktop\n" } },
            "", { "image/jpeg", "image/pjpeg", "image/heif" } },
        { "wildcards and any data are not offered for a photo",
            { { "data/applications/star.desktop", app("Star", "image/*;") },
                { "data/applications/data.desktop", app("Data", "application/octet-stream;") },
                { "data/applications/b.desktop", app("B", "image/png;") } },
            "", { "image/jpeg", "image/png" } },
        { "no default listed: the user's added association first",
            { { "data/applications/a.desktop", app("A", jpeg) },
                { "data/applications/z.desktop", app("Z", "image/png;") },
                { "config/mimeapps.list", "[Added Associations]\nimage/jpeg=z.desktop;\n" } },
            "", { "image/jpeg" } },
        { "no default listed: the first folder's entry",
            { { "data/applications/m.desktop", app("M", jpeg) },
                { "sys1/applications/a.desktop", app("A", jpeg) } },
            "", { "image/jpeg" } },
        // A list in a system folder speaks only for the entries of its folder
        // and those after it: one in an earlier folder keeps its own types.
        { "added and removed associations hold for the folder's own entries and those after it",
            { { "sys1/applications/r.desktop", app("R", jpeg) },
                { "sys1/applications/s.desktop", app("S", jpeg) },
                { "sys2/applications/t.desktop", app("T", jpeg) },
                { "data/applications/up.desktop", app("Up", "image/png;") },
                { "data/applications/back.desktop", app("Back", "image/png;") },
                { "data/applications/tiff.desktop", app("Tiff", "image/tiff;") },
                { "config/mimeapps.list",
                    "[Added Associations]\nimage/jpeg=back.desktop;\n[Removed "
                    "Associations]\nimage/jpeg=r.desktop;\n" },
                { "sys2/applications/mimeapps.list",
                    "[Added Associations]\nimage/jpeg=up.desktop;\n[Removed "
                    "Associations]\nimage/jpeg=s.desktop;t.desktop;\nimage/x-adobe-dng=tiff.desktop;\n" } },
            "", { "image/jpeg", "image/x-adobe-dng" } },
        { "an application of the type itself before a default of the type it is a kind of",
            { { "sys2/applications/raw.desktop", app("Raw", "image/x-adobe-dng;") },
                { "data/applications/tiff.desktop", app("Tiff", "image/tiff;") },
                { "config/mimeapps.list", "[Default Applications]\nimage/tiff=tiff.desktop\n" } },
            "", { "image/x-adobe-dng", "image/tiff" } },
        { "a default of the type it is a kind of",
            { { "data/applications/tiff.desktop", app("Tiff", "image/tiff;") },
                { "data/applications/tiff2.desktop", app("Tiff 2", "image/tiff;") },
                { "config/mimeapps.list", "[Default Applications]\nimage/tiff=tiff2.desktop\n" } },
            "", { "image/x-adobe-dng" } },
        // gio takes a listed default whether or not it opens the type; the
        // rules ask that it does, else the next one counts. Ours must open
        // the files: gio's answer here would leave the menu without a default.
        { "a listed default that does not open the type is passed over",
            { { "data/applications/png.desktop", app("Png", "image/png;") },
                { "data/applications/r.desktop", app("R", jpeg) },
                { "data/applications/b.desktop", app("B", jpeg) },
                { "config/mimeapps.list",
                    "[Default Applications]\nimage/jpeg=png.desktop;r.desktop;b.desktop\n[Removed "
                    "Associations]\nimage/jpeg=r.desktop\n" } },
            "", { "image/jpeg" }, QStringLiteral("b.desktop") },
    };
    for (const Case& c : cases) {
        reset();
        for (const File& file : c.files)
            write(QString::fromUtf8(file.name), file.text);
        QStringList desktops;
        for (const QString& name : QString::fromUtf8(c.desktop).split(QLatin1Char(':'), Qt::SkipEmptyParts))
            desktops.append(name.toLower());
        const MimeAssociations ours(applicationDirs(), configDirs(), desktops);
        for (const QString& type : c.types) {
            const GioAnswer theirs = askGio(type, QString::fromUtf8(c.desktop));
            QStringList apps = ours.applications(type);
            // The menu sorts them by name; only which ones they are matters.
            apps.sort();
            QStringList expected = theirs.apps;
            expected.sort();
            EXPECT_EQ(apps, expected) << c.what << ", " << type.toStdString();
            EXPECT_EQ(ours.defaultApplication(type), c.ourDefault ? c.ourDefault : theirs.defaultApp)
                << c.what << ", " << type.toStdString();
        }
    }
}

TEST(MimeAssociationsKindsTest, TypesComeAsTheDatabaseNamesThemThenWhatTheyAreKindsOf)
{
    EXPECT_EQ(MimeAssociations::kinds(QStringLiteral("image/pjpeg")), QStringList({ "image/jpeg" }));
    EXPECT_EQ(MimeAssociations::kinds(QStringLiteral("image/x-adobe-dng")),
        QStringList({ "image/x-adobe-dng", "image/x-dcraw", "image/tiff" }));
    EXPECT_EQ(MimeAssociations::kinds(QStringLiteral("application/octet-stream")),
        QStringList({ "application/octet-stream" }));
    EXPECT_EQ(MimeAssociations::kinds(QStringLiteral("image/*")), QStringList({ "image/*" }));
}

} // namespace
} // namespace vt
