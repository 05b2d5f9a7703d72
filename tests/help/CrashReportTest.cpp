#include "help/CrashReport.h"
#include "help/AppInfo.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <utime.h>

namespace vt {
namespace {

CrashReport::Names names()
{
    CrashReport::Names n;
    n.account = QStringLiteral("bob");
    n.fullName = QStringLiteral("Robert Example");
    n.host = QStringLiteral("studio");
    return n;
}

TEST(CrashReportTest, ScrubTakesOutPersonalData)
{
    struct Case {
        const char* line;
        const char* scrubbed;
    };
    const Case cases[] = {
        { "open(\"/home/bob/My Photos/Summer 2024/beach day.jpg\") failed", "open(\"‹path›\") failed" },
        { "at /media/bob/Card (read-only)", "at ‹path›(read-only)" },
        { "read /data/photos/x.raw, then", "read ‹path›, then" },
        { "url file:///mnt/disk/a%20b.heic; done", "url ‹path› done" },
        { "mail bob.smith+x@example.co.uk now", "mail ‹email› now" },
        { "(beach day.HEIC): error", "(‹file›): error" },
        { "clip.MP4, song.flac; notes.txt", "‹file›, ‹file›; ‹file›" },
        { "  3  vantorelle  vt::Catalog::~Catalog() + 12",
            "  3  vantorelle  vt::Catalog::‹path›Catalog() + 12" },
        { "BOB and Bob and bobby on STUDIO.local", "‹name› and ‹name› and ‹name›by on ‹name›.local" },
        { "Robert Example was here", "‹name› was here" },
        { "Vantorelle 0.1 (1)", "Vantorelle 0.1 (1)" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashReport::scrub(QString::fromUtf8(c.line), names()), QString::fromUtf8(c.scrubbed))
            << c.line;

    // Short names and names inside the product's own word are left alone.
    CrashReport::Names shortNames;
    shortNames.account = QStringLiteral("al");
    shortNames.host = QStringLiteral("tore");
    EXPECT_EQ(CrashReport::scrub(QStringLiteral("al in Vantorelle"), shortNames),
        QStringLiteral("al in Vantorelle"));
}

TEST(CrashReportTest, ScrubTakesOutEveryPathLikeTextWhateverWroteTheReport)
{
    struct Case {
        const char* line;
        const char* scrubbed;
    };
    const Case cases[] = {
        // Relative paths, from the first of their words.
        { "Note: Private Taxes/2024/return", "Note: ‹path›" },
        { "open(\"Private Taxes/2024\") failed", "open(\"‹path›\") failed" },
        { "copy Family/Kids, then stop", "‹path›, then stop" },
        { "Note: Taxes (2024)/return", "Note: ‹path›" },
        { "Note: Taxes (2024) (copy)/a", "Note: ‹path›" },
        { "Note: Scans/", "Note: ‹path›" },
        { "  3  ???  src/secret/plan.cpp + 12", "  3  ???  ‹path›" },
        { "in\tPrivate/x", "in\t‹path›" },
        { "./Photos/Kids and ../up", "‹path›" },
        { "key=Secret/Plans;rest", "key=‹path›;rest" },
        // Absolute paths under any top-level folder, mounted or not.
        { "at /Private Taxes/return (copy)", "at ‹path›(copy)" },
        { "at /srv2/archive/x", "at ‹path›" },
        { "at /secret", "at ‹path›" },
        { "at /home/bob/Photos (copy)/a", "at ‹path›‹path›" },
        { "C:/Users/Someone", "C:‹path›" },
        { "smb://nas/Family Photos, then", "smb://‹path›, then" },
        // Home folders and file addresses.
        { "~/Documents/Private Plans", "‹path›" },
        { "~someone/Documents", "‹path›" },
        { "file://host/share/Plans; done", "‹path› done" },
        // Not paths: a slash with no name beside it, and the system's name.
        { "a / b", "a / b" },
        { "System: Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64",
            "System: Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64" },
        { "  4  libQt6Core.so.6  QObject::event(QEvent*) + 0x1a",
            "  4  libQt6Core.so.6  QObject::event(QEvent*) + 0x1a" },
        { "Exception: SIGSEGV (signal 11) at 0x0 code 1", "Exception: SIGSEGV (signal 11) at 0x0 code 1" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashReport::scrub(QString::fromUtf8(c.line), names()), QString::fromUtf8(c.scrubbed))
            << c.line;
}

const char* kCrash
    = "{\"app_name\":\"Vantorelle\",\"app_version\":\"0.1.0\",\"build_version\":\"7\",\"bug_type\":\"309\","
      "\"os_version\":\"Debian GNU/Linux 12\",\"timestamp\":\"2026-12-19 12:50:05.00 +0000\"}\n"
      "{\"modelCode\":\"Standard PC\",\"exception\":{\"type\":\"SIGSEGV\",\"signal\":\"signal "
      "11\",\"subtype\":\"at "
      "0x0\",\"codes\":\"code 1\"},\"termination\":{\"namespace\":\"SIGNAL\",\"code\":11},"
      "\"asi\":{\"z\":\"last\",\"a\":[\"open /home/bob/a.jpg\",5,{}]},"
      "\"threads\":[{\"frames\":[]},{\"triggered\":true,\"queue\":\"main-thread\",\"frames\":["
      "{\"imageIndex\":0,\"symbol\":\"main\",\"symbolLocation\":12},{\"imageIndex\":7,\"imageOffset\":"
      "\"0x10\"},"
      "{\"imageIndex\":\"1\"}]}],\"usedImages\":[{\"name\":\"vantorelle\"}]}";

TEST(CrashReportTest, CrashSummaryIsTheGoldenText)
{
    const auto text = CrashReport::crashText(
        QString::fromUtf8(kCrash), QStringLiteral("here"), QStringLiteral("this system"), names());
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
        QStringLiteral("Vantorelle crash report\n"
                       "Vantorelle: 0.1.0 (7)\n"
                       "System: Debian GNU/Linux 12\n"
                       "Computer: Standard PC\n"
                       "When: 2026-12-19 12:50\n"
                       "Exception: SIGSEGV (signal 11) at 0x0 code 1\n"
                       "Termination: SIGNAL, code 11\n"
                       "Note: open ‹path›\n"
                       "Note: 5\n"
                       "Note: last\n"
                       "Crashed thread 1 (queue main-thread):\n"
                       "   0  vantorelle  main + 12\n"
                       "   1  ???  + 0x10\n"
                       "   2  ???  + ?\n"));
}

TEST(CrashReportTest, CrashSummaryFallbacks)
{
    // No header line, or a header or body that is no object: no summary.
    EXPECT_FALSE(CrashReport::crashText(QStringLiteral("{}"), {}, {}, names()));
    EXPECT_FALSE(CrashReport::crashText(QStringLiteral("[]\n{}"), {}, {}, names()));
    EXPECT_FALSE(CrashReport::crashText(QStringLiteral("{}\nnot json"), {}, {}, names()));

    // Missing values: the current system and model, thread 0, no optional lines.
    QString frames;
    for (int i = 0; i < 100; ++i)
        frames += QStringLiteral("%1{\"imageOffset\":%2}").arg(i ? "," : "").arg(i);
    const auto text = CrashReport::crashText(
        QStringLiteral("{}\n{\"threads\":[{\"frames\":[") + frames + QStringLiteral("]}]}"),
        QStringLiteral("PC"), QStringLiteral("Linux 6"), names());
    ASSERT_TRUE(text);
    const QStringList lines = text->split(QLatin1Char('\n'));
    EXPECT_EQ(lines.mid(0, 5),
        QStringList({ "Vantorelle crash report", "Vantorelle: ? (?)", "System: Linux 6", "Computer: PC",
            "Crashed thread 0:" }));
    EXPECT_EQ(lines.size(), 5 + 40 + 1);
    EXPECT_EQ(lines[44], QStringLiteral("  39  ???  + 39"));

    // A faulting thread beyond the list gives no thread section.
    const auto beyond = CrashReport::crashText(QStringLiteral("{}\n{\"faultingThread\":3,\"threads\":[{}]}"),
        QStringLiteral("PC"), QStringLiteral("L"), names());
    ASSERT_TRUE(beyond);
    EXPECT_FALSE(beyond->contains(QStringLiteral("Crashed thread")));
}

TEST(CrashReportTest, HangSummaryIsTheGoldenText)
{
    const QString report
        = QStringLiteral("Version: 0.1.0\nOS Version:  Debian 12 \nDate/Time: 2026-12-19 12:50:05 +0000\n"
                         "Duration: 31 seconds\nThread 3 worker\n  0 x\n"
                         "Thread 0 (main-thread):\n  0  libc.so.6 + 0x1a [0x7f1234]\n"
                         "\t1  vantorelle + 0x99 [0xAB] [0x1]\n\n  2  after blank\n");
    EXPECT_EQ(CrashReport::hangText(report, QStringLiteral("PC"), QStringLiteral("Linux"), names()),
        QStringLiteral("Vantorelle hang report (it stopped responding and was force-quit)\n"
                       "Vantorelle: 0.1.0\n"
                       "System: Debian 12\n"
                       "Computer: PC\n"
                       "When: 2026-12-19 12:50\n"
                       "Duration: 31 seconds\n"
                       "Main thread:\n"
                       "  0  libc.so.6 + 0x1a\n"
                       "  1  vantorelle + 0x99\n"));
    // No main thread line: no section; a blank line right after it: an empty one.
    EXPECT_FALSE(CrashReport::hangText(QStringLiteral("Version: 1"), {}, {}, names())
                     .contains(QStringLiteral("Main")));
    EXPECT_TRUE(CrashReport::hangText(QStringLiteral("Thread 0 main-thread\n\n  0 x"), {}, {}, names())
                    .endsWith(QStringLiteral("Main thread:\n")));
}

void touch(const QString& path, const QByteArray& bytes, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const utimbuf times { when.toSecsSinceEpoch(), when.toSecsSinceEpoch() };
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
}

TEST(CrashReportTest, NewestFindsOnlyThisApplicationsReportsAfterTheDate)
{
    test::TempFolder first;
    test::TempFolder second;
    const QDateTime since = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    const QByteArray ours = "{\"bug_type\":\"309\",\"app_name\":\"Vantorelle\"}\n{}";
    const QByteArray byName = "{\"bug_type\":\"309\",\"name\":\"Vantorelle\"}\n{}";
    touch(first.file(QStringLiteral("Vantorelle-a.IPS")), ours, since.addSecs(10));
    touch(first.file(QStringLiteral("Vantorelle b.ips")), ours, since.addSecs(50));
    touch(first.file(QStringLiteral("Other-c.ips")), ours, since.addSecs(50));
    touch(first.file(QStringLiteral("Vantorelle-d.ips")),
        "{\"bug_type\":\"288\",\"app_name\":\"Vantorelle\"}\n", since.addSecs(50));
    touch(first.file(QStringLiteral("Vantorelle-e.ips")), "{\"bug_type\":\"309\",\"app_name\":\"Other\"}\n",
        since.addSecs(50));
    touch(first.file(QStringLiteral("Vantorelle-f.ips")), ours, since);
    touch(second.file(QStringLiteral("Vantorelle_g.ips")), byName, since.addSecs(10));

    const QStringList folders { first.path(), second.path(), QStringLiteral("/nonexistent/folder") };
    auto found = CrashReport::newest(folders, since, {}, QStringLiteral("Vantorelle"));
    ASSERT_TRUE(found);
    // Equal dates: the first found (the first folder) stays.
    EXPECT_EQ(found->path, first.file(QStringLiteral("Vantorelle-a.IPS")));
    EXPECT_EQ(found->kind, CrashReport::Kind::crash);

    found = CrashReport::newest(
        folders, since, { QStringLiteral("Vantorelle-a.IPS") }, QStringLiteral("Vantorelle"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, second.file(QStringLiteral("Vantorelle_g.ips")));

    touch(second.file(QStringLiteral("Vantorelle-h.hang")), "anything", since.addSecs(20));
    found = CrashReport::newest(folders, since, {}, QStringLiteral("Vantorelle"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, CrashReport::Kind::hang);
    EXPECT_FALSE(CrashReport::newest(folders, since.addSecs(20), {}, QStringLiteral("Vantorelle")));
}

TEST(CrashReportTest, SubjectNamesKindAndVersion)
{
    // Every build has a name: the one it was given, else its commit.
    EXPECT_FALSE(AppInfo::build().isEmpty());
    EXPECT_EQ(CrashReport::subject(CrashReport::Kind::crash),
        QStringLiteral("Vantorelle crash report (") + AppInfo::version() + QStringLiteral(" (")
            + AppInfo::build() + QStringLiteral("))"));
    // The computer is named even without firmware tables (virtual machines, containers).
    EXPECT_FALSE(CrashReport::machineModel().isEmpty());
    EXPECT_NE(CrashReport::machineModel(), QStringLiteral("?"));
    EXPECT_TRUE(CrashReport::subject(CrashReport::Kind::crash)
                    .startsWith(QStringLiteral("Vantorelle crash report (")));
    EXPECT_TRUE(
        CrashReport::subject(CrashReport::Kind::hang).startsWith(QStringLiteral("Vantorelle hang report (")));
    EXPECT_TRUE(CrashReport::subject(CrashReport::Kind::hang).endsWith(QStringLiteral("))")));
}

} // namespace
} // namespace vt
