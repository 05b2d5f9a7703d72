#include "previews/Thumbnailers.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace vt {
namespace {

// A thumbnailer file's Exec line as written there; fails the test when refused.
Thumbnailers::Thumbnailer running(const QString& exec)
{
    const auto entry
        = Thumbnailers::parse(QStringLiteral("[Thumbnailer Entry]\nExec=") + exec + QLatin1Char('\n'));
    EXPECT_TRUE(entry) << exec.toStdString();
    return entry.value_or(Thumbnailers::Thumbnailer {});
}

TEST(ThumbnailersTest, EntriesAndArguments)
{
    const auto entry = Thumbnailers::parse(
        "[Thumbnailer Entry]\nTryExec=gdk-pixbuf-thumbnailer\nExec=gdk-pixbuf-thumbnailer -s %s %u %o\n"
        "MimeType=image/png;image/jpeg;\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->mimeTypes, (QStringList { "image/png", "image/jpeg" }));
    // One argument per field, whatever the file name holds: no shell sees it.
    const QStringList args = Thumbnailers::arguments(entry->exec, "/p/a b;rm -rf x.png", "/t/out.png", 256);
    EXPECT_EQ(args,
        (QStringList {
            "gdk-pixbuf-thumbnailer", "-s", "256", "file:///p/a%20b;rm%20-rf%20x.png", "/t/out.png" }));
    EXPECT_FALSE(Thumbnailers::parse("[Other]\nExec=x\n"));
    EXPECT_FALSE(Thumbnailers::parse("[Thumbnailer Entry]\nMimeType=image/png;\n"));
}

// Exec lines as written in the file (string escapes and all), with what the
// program is given, or nothing where the line is refused.
TEST(ThumbnailersTest, FieldsAreWholeArgumentsOrQuotedForAShellElseTheLineIsRefused)
{
    const QString in = QStringLiteral("/p/it's $(touch x);`y` *.png");
    const QString quotedIn = QStringLiteral("'/p/it'\\''s $(touch x);`y` *.png'");
    const QString uri = QStringLiteral("file:///p/it's%20$(touch%20x);%60y%60%20*.png");
    const QString out = QStringLiteral("/t/out.png");
    struct Case {
        const char* why;
        QString exec;
        std::optional<QStringList> args;
    };
    const QList<Case> cases = {
        { "each field an argument", "gdk-pixbuf-thumbnailer -s %s %u %o",
            QStringList { "gdk-pixbuf-thumbnailer", "-s", "256", uri, out } },
        { "fields after options", "thumb -i %i -o %o", QStringList { "thumb", "-i", in, "-o", out } },
        { "a quoted program", "\"/opt/my thumb/bin\" %i %o", QStringList { "/opt/my thumb/bin", in, out } },
        { "percent signs written twice", "thumb --size=%%s 100%% %i %o",
            QStringList { "thumb", "--size=%s", "100%", in, out } },
        { "string escapes undone first", "thumb\\s%i\\s%o", QStringList { "thumb", in, out } },
        { "fields quoted in a shell's script", "sh -c \"recorder %i %o %s\"",
            QStringList { "sh", "-c", "recorder " + quotedIn + " '/t/out.png' '256'" } },
        { "fields after a shell's script",
            "sh -c \"recorder \\\\\"\\\\$1\\\\\" \\\\\"\\\\$2\\\\\"\" sh %i %o",
            QStringList { "sh", "-c", "recorder \"$1\" \"$2\"", "sh", in, out } },
        { "a field between quotes", "thumb \"%u\" %o", std::nullopt },
        { "a field inside a quoted argument", "thumb \"-i %i\" %o", std::nullopt },
        { "a field inside a word", "thumb --input=%i %o", std::nullopt },
        { "two fields in one word", "thumb %i%o", std::nullopt },
        { "an escaped quote does not end the argument", "thumb \"a\\\\\"b %i\" %o", std::nullopt },
        { "the input as the program", "%i %o", std::nullopt },
        { "nothing to run", "", std::nullopt },
        { "an unended quote", "thumb %i %o \"", std::nullopt },
        { "a desktop entry's code", "thumb %f %o", std::nullopt },
        { "a code desktop entries pass over", "thumb %d %i %o", std::nullopt },
        { "a lone percent sign", "thumb 100% %i %o", std::nullopt },
        { "a reserved character outside quotes", "thumb %i > %o", std::nullopt },
        { "in the script's single quotes", "sh -c \"recorder '%i' %o\"", std::nullopt },
        { "in the script's double quotes", "sh -c \"recorder \\\\\"%i\\\\\" %o\"", std::nullopt },
        { "in a command substitution", "sh -c \"recorder \\\\$(cat %i) %o\"", std::nullopt },
        { "a shell quoting otherwise", "zsh -c \"recorder %i %o\"", std::nullopt },
        { "after an ANSI-C string", R"(bash -c "recorder ANSIC \$'\\\\'' ' %i '" %o)", std::nullopt },
    };
    for (const Case& c : cases) {
        const auto entry = Thumbnailers::parse(QStringLiteral("[Thumbnailer Entry]\nExec=") + c.exec
            + QStringLiteral("\nMimeType=image/png;\n"));
        EXPECT_EQ(entry.has_value(), c.args.has_value()) << c.why << ": " << c.exec.toStdString();
        if (entry && c.args) {
            EXPECT_EQ(Thumbnailers::arguments(entry->exec, in, out, 256), *c.args) << c.why;
        }
    }
}

// A thumbnailer of the user's data folder wrapped in a shell, run for real on
// photos whose names are shell code: the recorder is given each photo as one
// argument, and no name is ever run or expanded.
TEST(ThumbnailersTest, AShellWrapperNeverRunsAPhotosName)
{
    test::TempFolder tools;
    test::TempFolder photos;
    test::TempFolder data;
    test::ScopedEnv dataHome("XDG_DATA_HOME", data.path().toUtf8());
    QImage green(12, 8, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(tools.file(QStringLiteral("picture.png")), "png"));
    // It notes its arguments and what stands in its working folder, where a
    // name's commands would have left their mark, then hands back the picture.
    const QString recorder = tools.file(QStringLiteral("recorder"));
    ASSERT_TRUE(tools.write(QStringLiteral("recorder"),
        QStringLiteral(
            "#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1/args'\nls -A > '%1/cwd'\ncp '%1/picture.png' \"$2\"\n")
            .arg(tools.path())
            .toUtf8()));
    ASSERT_TRUE(QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("thumbnailers")));
    ASSERT_TRUE(data.write(QStringLiteral("thumbnailers/recorder.thumbnailer"),
        QStringLiteral("[Thumbnailer Entry]\nExec=sh -c \"%1 %i %o\"\nMimeType=image/jpeg;\n")
            .arg(recorder)
            .toUtf8()));
    // Other photos beside them, for a * to match.
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(photos.file(QStringLiteral("a.jpg")), "jpg"));
    ASSERT_TRUE(red.save(photos.file(QStringLiteral("b.jpg")), "jpg"));

    const QStringList names = {
        QStringLiteral("$(touch PWNED).jpg"),
        QStringLiteral("`touch PWNED`.jpg"),
        QStringLiteral("*.jpg"),
        QStringLiteral("a b;touch PWNED;.jpg"),
        QStringLiteral("x|touch PWNED|.jpg"),
        QStringLiteral("it's $(touch PWNED).jpg"),
        QStringLiteral("say \"$(touch PWNED)\".jpg"),
        QStringLiteral("two\nlines;touch PWNED.jpg"),
        QStringLiteral("-n $(touch PWNED).jpg"),
    };
    for (const QString& name : names) {
        const QString photo = photos.file(name);
        ASSERT_TRUE(red.save(photo, "jpg")) << name.toStdString();
        QFile::remove(tools.file(QStringLiteral("args")));
        QFile::remove(tools.file(QStringLiteral("cwd")));

        const std::optional<QImage> picture = Thumbnailers::make(photo, 64);
        EXPECT_TRUE(picture && picture->size() == QSize(12, 8) && picture->pixelColor(6, 4).green() > 200)
            << name.toStdString();
        const QStringList args = QString::fromUtf8(tools.read(QStringLiteral("args"))).split(QChar(0));
        EXPECT_EQ(args.size(), 3) << name.toStdString();
        EXPECT_EQ(args.value(0), photo);
        EXPECT_TRUE(args.value(1).endsWith(QStringLiteral("/picture.png"))) << args.value(1).toStdString();
        EXPECT_FALSE(tools.read(QStringLiteral("cwd")).contains("PWNED")) << name.toStdString();
        EXPECT_FALSE(QFile::exists(photos.file(QStringLiteral("PWNED")))) << name.toStdString();
        EXPECT_FALSE(QFile::exists(tools.file(QStringLiteral("PWNED")))) << name.toStdString();
        ASSERT_TRUE(QFile::remove(photo));
    }
}

// A thumbnailer whose line is refused is passed over as if it were not there:
// the next one for the type makes the picture.
TEST(ThumbnailersTest, ARefusedThumbnailerMakesWayForTheNext)
{
    test::TempFolder tools;
    test::TempFolder photos;
    test::TempFolder data;
    test::ScopedEnv dataHome("XDG_DATA_HOME", data.path().toUtf8());
    const QString marker = tools.file(QStringLiteral("ran"));
    ASSERT_TRUE(tools.write(QStringLiteral("marker"),
        QStringLiteral("#!/bin/sh\ntouch '%1'\nconvert -size 8x8 xc:red \"$2\"\n").arg(marker).toUtf8()));
    ASSERT_TRUE(QFile::setPermissions(
        tools.file(QStringLiteral("marker")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("thumbnailers")));
    // Read first, by name: the input inside a word.
    ASSERT_TRUE(data.write(QStringLiteral("thumbnailers/a.thumbnailer"),
        QStringLiteral("[Thumbnailer Entry]\nExec=%1 --input=%i %o\nMimeType=image/jpeg;\n")
            .arg(tools.file(QStringLiteral("marker")))
            .toUtf8()));
    ASSERT_TRUE(data.write(QStringLiteral("thumbnailers/b.thumbnailer"),
        QByteArray("[Thumbnailer Entry]\nExec=convert -size 10x6 xc:blue %o\nMimeType=image/jpeg;\n")));
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(photos.file(QStringLiteral("photo.jpg")), "jpg"));

    const std::optional<QImage> picture = Thumbnailers::make(photos.file(QStringLiteral("photo.jpg")), 64);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(10, 6));
    EXPECT_GT(picture->pixelColor(5, 3).blue(), 200);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(ThumbnailersTest, ASlowThumbnailerIsStoppedAndGivesNothing)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("doc.xyz", "x"));
    // It would run for ten minutes: ending within one shows the limit or the
    // cancel stopped it, however busy the machine.
    const Thumbnailers::Thumbnailer slow = running(QStringLiteral("sleep 600"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(Thumbnailers::run(slow, folder.file("doc.xyz"), 128, nullptr, 300));
    EXPECT_LT(timer.elapsed(), 60000);
    // A cancelled run stops too, long before its limit.
    std::atomic_bool cancelled = true;
    timer.restart();
    EXPECT_FALSE(Thumbnailers::run(slow, folder.file("doc.xyz"), 128, &cancelled, 300000));
    EXPECT_LT(timer.elapsed(), 60000);
}

TEST(ThumbnailersTest, AThumbnailerPictureIsReadFromItsPrivateFolder)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("doc.xyz", "x"));
    // A thumbnailer that writes a picture where it is told, with no environment of ours.
    const Thumbnailers::Thumbnailer drawing = running(
        QStringLiteral(R"(sh -c "test -z \"\$VT_SECRET\" && convert -size 40x20 xc:red \"\$0\"" %o)"));
    test::ScopedEnv secret("VT_SECRET", "token");
    const auto picture = Thumbnailers::run(drawing, folder.file("doc.xyz"), 128, nullptr, 20000);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(40, 20));
    EXPECT_GT(picture->pixelColor(20, 10).red(), 200);
}

TEST(ThumbnailersTest, AThumbnailerRunsUnderTheMemoryLimit)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("doc.xyz", "x"));
    // The picture is as many pixels wide as the thumbnailer may map mebibytes.
    const Thumbnailers::Thumbnailer measuring = running(
        QStringLiteral(R"(sh -c "convert -size \"\$(( \$(ulimit -v) / 1024 ))x1\" xc:red \"\$0\"" %o)"));
    const auto picture = Thumbnailers::run(measuring, folder.file("doc.xyz"), 4096, nullptr, 20000);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), int(Thumbnailers::kMemoryLimitBytes >> 20));
}

} // namespace
} // namespace vt
