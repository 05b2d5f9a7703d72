/*
 * Drives a separate child program into a crash or a hang, then checks the report it leaves in a
 * temporary folder and the question and mail made from it. startChild blocks until the child
 * prints "ready". The desktop actions of the prompt are replaced by lambdas, mostly writing into
 * an Asked, so the tests see what would be asked and mailed. The last launch time and the names
 * already asked about pass between calls through the stored defaults. The search of checkAtLaunch
 * delivers its result through the event loop, so tests must wait or send posted events before they
 * look.
 */
#include "help/AppInfo.h"
#include "help/CrashReport.h"
#include "help/CrashReportOffer.h"
#include "help/ui/CrashReportPrompt.h"
#include "platform/UserDefaults.h"

#include "platform/WorkPool.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace vt {
namespace {

// Starts the child in a mode and waits for its "ready".
bool startChild(QProcess& child, const QString& folder, const QString& mode)
{
    child.setProgram(QStringLiteral(VT_CRASH_CHILD));
    child.setArguments({ folder, mode });
    child.start();
    if (!child.waitForStarted(60000))
        return false;
    // Output can arrive in pieces, so this loops until a whole line is there. A child that ends or
    // stays silent for a minute makes waitForReadyRead fail, which ends the loop.
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(60000))
            return false;
    }
    return child.readLine().trimmed() == "ready";
}

// What the fake desktop was told to do, in order: the questions shown and the links handed to the
// mail program.
struct Asked {
    QList<CrashReport::Kind> kinds;
    QList<QUrl> mails;
};

// The lambdas hold asked by reference, so it must outlive the returned desktop and any prompt
// still waiting with it. The answer in send is copied and stays the same for each question.
CrashReportPrompt::Desktop fakeDesktop(Asked& asked, bool send)
{
    CrashReportPrompt::Desktop desktop;
    desktop.busy = [] { return false; };
    desktop.question = [&asked, send](CrashReport::Kind kind) {
        asked.kinds.append(kind);
        return send;
    };
    desktop.mail = [&asked](const QUrl& url) {
        asked.mails.append(url);
        // True means the mail program took the link; false would lead the prompt to noMail.
        return true;
    };
    desktop.noMail = [] {};
    return desktop;
}

class CrashReporterTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    test::TempFolder settingsFolder;
    // Must be declared after settingsFolder, whose path it needs. The settings have a folder of
    // their own so that their file is not counted by onlyReport.
    UserDefaults defaults { settingsFolder.file(QStringLiteral("Defaults.json")) };
    QObject context;

    // Gives the full path when the folder holds exactly one visible file, and an empty string for
    // none or several. Hidden files are not counted, as QDir::Files alone leaves them out.
    QString onlyReport()
    {
        const QStringList names = QDir(folder.path()).entryList(QDir::Files);
        return names.size() == 1 ? folder.file(names.first()) : QString();
    }
};

TEST_F(CrashReporterTest, ChildEndedBySignalsLeavesAReportOfferedOnceAtTheNextLaunch)
{
    struct Case {
        const char* mode;
        int signal; // sent by the test, or 0 when the child ends itself
        const char* exception;
    };
    // The last case also expects the address 0x0, the place of the child's own bad access. A
    // signal sent from outside has no such address, so the first case does not ask for one.
    const Case cases[] = {
        { "wait", SIGSEGV, "Exception: SIGSEGV (signal 11)" },
        { "abort", 0, "Exception: SIGABRT (signal 6)" },
        { "fault", 0, "Exception: SIGSEGV (signal 11) at 0x0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // All cases share the fixture's folder. Without emptying it, the second case would find
        // two reports and onlyReport would return nothing. The call deletes the folder itself too,
        // hence the mkpath.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        // Five seconds back, so the report written below is clearly newer than the stored launch.
        // This also replaces the launch time that checkAtLaunch stored in the case before.
        const QDateTime launched = QDateTime::currentDateTimeUtc().addSecs(-5);
        defaults.set(
            QString::fromLatin1(CrashReportOffer::kLastLaunchKey), PlistDate::fromDateTime(launched));

        QProcess child;
        ASSERT_TRUE(startChild(child, folder.path(), QString::fromLatin1(c.mode)));
        // To the main thread: a signal sent to the process may be taken by
        // any of its threads, the reporter's own among them.
        if (c.signal)
            ::syscall(SYS_tgkill, pid_t(child.processId()), pid_t(child.processId()), c.signal);
        ASSERT_TRUE(child.waitForFinished(60000));
        // CrashExit means the process died by a signal. A child that wrote its report and then
        // left through exit would give NormalExit.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        // Only the renamed report stays; the file kept open for it is gone.
        const QString report = onlyReport();
        ASSERT_FALSE(report.isEmpty())
            << qPrintable(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).join(' '));
        EXPECT_TRUE(QFileInfo(report).fileName().startsWith(QStringLiteral("Vantorelle-")));
        EXPECT_EQ(CrashReport::kind(report, QStringLiteral("Vantorelle")), CrashReport::Kind::crash);

        Asked asked;
        CrashReportPrompt::checkAtLaunch(
            defaults, { folder.path() }, QDateTime::currentDateTimeUtc(), &context, fakeDesktop(asked, true));
        // The mail is the last step, after the search, the question and the answer, so once it is
        // there both lists of asked are filled.
        ASSERT_TRUE(test::waitUntil([&] { return !asked.mails.isEmpty(); }));
        EXPECT_EQ(asked.kinds, QList<CrashReport::Kind>({ CrashReport::Kind::crash }));
        // Decoded once as a whole, so the checks below can use plain spaces and line breaks
        // instead of %20 and %0A.
        const QString mail = QUrl::fromPercentEncoding(asked.mails.first().toEncoded());
        EXPECT_TRUE(mail.startsWith(QStringLiteral("mailto:") + CrashReportPrompt::recipient()
            + QStringLiteral("?subject=Vantorelle crash report (")))
            << qPrintable(mail);
        EXPECT_TRUE(mail.contains(QString::fromLatin1(c.exception))) << qPrintable(mail);
        // The build and the computer are named, never left as "?".
        const QString version
            = AppInfo::version() + QStringLiteral(" (") + AppInfo::build() + QLatin1Char(')');
        // The version has its own brackets inside those of the subject: version 1.2 with build 34
        // would read "report (1.2 (34))".
        EXPECT_TRUE(mail.contains(QStringLiteral("report (") + version + QLatin1Char(')')))
            << qPrintable(mail);
        EXPECT_TRUE(mail.contains(QStringLiteral("\nVantorelle: ") + version + QLatin1Char('\n')))
            << qPrintable(mail);
        EXPECT_FALSE(mail.contains(QStringLiteral("(?)"))) << qPrintable(mail);
        EXPECT_FALSE(mail.contains(QStringLiteral("Computer: ?"))) << qPrintable(mail);
        // On Linux the main thread's id equals the process id, so the signal sent above lands on
        // thread 0.
        EXPECT_TRUE(mail.contains(QStringLiteral("Crashed thread 0 (queue main-thread):")))
            << qPrintable(mail);

        // Offered once: the next launch finds it neither new nor unasked.
        const auto asked50 = defaults.array(QString::fromLatin1(CrashReportOffer::kAskedAboutKey));
        ASSERT_TRUE(asked50);
        // The bare file name is recorded, not the path, and new names go to the end of the list.
        EXPECT_EQ(asked50->last().toString(), QFileInfo(report).fileName());
        // Each call leaves one reason to refuse. Here the report is newer than the limit, so just
        // its recorded name stops it; in the next call no name is given, but the limit lies one
        // second ahead of now.
        EXPECT_FALSE(CrashReportOffer::find({ folder.path() }, launched, { QFileInfo(report).fileName() }));
        EXPECT_FALSE(
            CrashReportOffer::find({ folder.path() }, QDateTime::currentDateTimeUtc().addSecs(1), {}));
    }
}

TEST_F(CrashReporterTest, HangingMainThreadLeavesAHangReportWhenItIsEnded)
{
    QProcess child;
    ASSERT_TRUE(startChild(child, folder.path(), QStringLiteral("hang")));
    // The report appears while the child still hangs. Looking for "main-thread" in the text as
    // well as the ending ".hang" avoids going on with a file that has no stack in it yet.
    ASSERT_TRUE(test::waitUntil([&] {
        const QString report = onlyReport();
        if (!report.endsWith(QStringLiteral(".hang")))
            return false;
        QFile file(report);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("main-thread");
    }));
    ::kill(pid_t(child.processId()), SIGKILL);
    // SIGKILL cannot be handled, so the child had no chance to add to its report on the way out.
    ASSERT_TRUE(child.waitForFinished(60000));

    const auto offer
        = CrashReportOffer::find({ folder.path() }, QDateTime::currentDateTimeUtc().addSecs(-60), {});
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->found.kind, CrashReport::Kind::hang);
    EXPECT_TRUE(offer->summary.startsWith(QStringLiteral("Vantorelle hang report")));
    EXPECT_TRUE(offer->summary.contains(QStringLiteral("\nVantorelle: ") + AppInfo::version()
        + QStringLiteral(" (") + AppInfo::build() + QStringLiteral(")\n")))
        << qPrintable(offer->summary);
    EXPECT_FALSE(offer->summary.contains(QStringLiteral("Computer: ?"))) << qPrintable(offer->summary);
    EXPECT_TRUE(offer->summary.contains(QStringLiteral("\nMain thread:\n  0  ")))
        << qPrintable(offer->summary);
    EXPECT_FALSE(offer->summary.contains(QStringLiteral("[0x")));
}

TEST_F(CrashReporterTest, QuestionIsRecordedBeforeTheAnswerAndWaitsForModalWindows)
{
    // No such file is created: ask works from the path and the summary in the offer alone.
    CrashReportOffer::Offer offer { { folder.file(QStringLiteral("Vantorelle-x.hang")),
                                        CrashReport::Kind::hang, {} },
        QStringLiteral("summary & more") };
    // Fills the list to its limit with old-0 to old-49. One more name must push out old-0, which
    // leaves old-1 first and the count at 50.
    PlistValue::Array fifty;
    for (int i = 0; i < 50; ++i)
        fifty.append(PlistValue(QStringLiteral("old-%1").arg(i)));
    defaults.set(QString::fromLatin1(CrashReportOffer::kAskedAboutKey), fifty);

    Asked asked;
    bool busy = true;
    CrashReportPrompt::Desktop desktop = fakeDesktop(asked, false);
    // Held by reference, so clearing busy below changes what the waiting prompt sees.
    desktop.busy = [&busy] { return busy; };
    CrashReportPrompt::ask(offer, defaults, &context, desktop);
    // A modal window is up: nothing is asked or recorded yet.
    EXPECT_TRUE(asked.kinds.isEmpty());
    EXPECT_EQ(defaults.array(QString::fromLatin1(CrashReportOffer::kAskedAboutKey))->size(), 50);
    busy = false;
    // The name is recorded before the question is put, so the list can be read as soon as a
    // question has been seen.
    ASSERT_TRUE(test::waitUntil([&] { return !asked.kinds.isEmpty(); }));
    EXPECT_EQ(asked.kinds.first(), CrashReport::Kind::hang);
    // "Don't Send": recorded all the same, the oldest name dropped; no mail.
    const auto names = *defaults.array(QString::fromLatin1(CrashReportOffer::kAskedAboutKey));
    ASSERT_EQ(names.size(), 50);
    EXPECT_EQ(names.first().toString(), QStringLiteral("old-1"));
    EXPECT_EQ(names.last().toString(), QStringLiteral("Vantorelle-x.hang"));
    EXPECT_TRUE(asked.mails.isEmpty());

    // Without a mail program the user is told the report was not sent.
    bool told = false;
    // The same offer is put again although its name is now recorded: leaving out known names is
    // the work of find, not of ask.
    CrashReportPrompt::Desktop noMail = fakeDesktop(asked, true);
    noMail.mail = [](const QUrl&) { return false; };
    noMail.noMail = [&told] { told = true; };
    CrashReportPrompt::ask(offer, defaults, &context, noMail);
    // With no modal window up, ask runs to its end before it returns, so no wait is needed here.
    EXPECT_TRUE(told);
}

// In a mailto link a bare "&" would start a new field and a bare "#" would cut the body short, so
// both must be encoded.
TEST(CrashReportPromptTest, MailLinkKeepsTheSummaryWhole)
{
    const QUrl link = CrashReportPrompt::mailto(
        QStringLiteral("Vantorelle crash report (1 (2))"), QStringLiteral("a & b + c = d?\nline 2 #3"));
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    const QString encoded = link.toString(QUrl::FullyEncoded);
    EXPECT_TRUE(
        encoded.contains(QStringLiteral("&body=a%20%26%20b%20%2B%20c%20%3D%20d%3F%0Aline%202%20%233")))
        << qPrintable(encoded);
    // The one "&" left is the separator between subject and body; the one in the text has become
    // %26.
    EXPECT_EQ(encoded.count(QLatin1Char('&')), 1);
}

TEST_F(CrashReporterTest, AReportWithAHugeNoteStillOpensAMail)
{
    // A report written by someone else, with a note of 200 KB in it.
    const QByteArray header = "{\"bug_type\":\"309\",\"app_name\":\"Vantorelle\",\"app_version\":\"1.0\"}";
    const QJsonObject body { { "asi", QJsonObject { { "note", QString(200 * 1024, QLatin1Char('x')) } } },
        { "threads",
            QJsonArray {
                QJsonObject { { "frames", QJsonArray { QJsonObject { { "imageOffset", 16 } } } } } } } };
    QFile file(folder.file(QStringLiteral("Vantorelle-huge.ips")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is a header on the first line and the body as JSON after it. The compact form keeps
    // the body on one line.
    file.write(header + '\n' + QJsonDocument(body).toJson(QJsonDocument::Compact));
    file.close();

    // The mail program is started as xdg-email is, with the link as one argument.
    QList<QUrl> mails;
    bool toldNoMail = false;
    CrashReportPrompt::Desktop desktop;
    desktop.busy = [] { return false; };
    desktop.question = [](CrashReport::Kind) { return true; };
    desktop.mail = [&mails](const QUrl& link) {
        mails.append(link);
        // Starting a real program brings in the system's limit for a single argument, 128 KiB on
        // Linux with 4 KiB pages. The note of 204800 characters would exceed it uncut; the start
        // would fail and lead to noMail.
        return QProcess::startDetached(test::findTool("true"), { link.toString(QUrl::FullyEncoded) });
    };
    desktop.noMail = [&toldNoMail] { toldNoMail = true; };
    CrashReportPrompt::checkAtLaunch(
        defaults, { folder.path() }, QDateTime::currentDateTimeUtc(), &context, desktop);
    ASSERT_TRUE(test::waitUntil([&] { return !mails.isEmpty(); }));
    EXPECT_FALSE(toldNoMail);
    const QString link = mails.first().toString(QUrl::FullyEncoded);
    // The limit of 32768 counts the encoded link, where one character can take three, as a line
    // break does with %0A.
    EXPECT_LE(link.size(), 32 * 1024);
    const QString text = QUrl::fromPercentEncoding(link.toLatin1());
    EXPECT_TRUE(text.contains(QStringLiteral("\nNote: xxxx"))) << qPrintable(text.left(300));
    // The frames come after the note in the text, so this shows that the note was cut and not what
    // follows it.
    EXPECT_TRUE(text.contains(QStringLiteral("\n   0  ???  + 16\n"))) << qPrintable(text.right(300));
    EXPECT_TRUE(text.endsWith(QStringLiteral("The report was shortened to fit in an email.\n")));
}

TEST(CrashReportOfferTest, FirstLaunchLooksOneDayBack)
{
    struct Case {
        const char* what;
        qint64 hoursAgo; // the report's age at launch
        std::optional<qint64> lastLaunchHoursAgo; // none: the first launch
        bool offered;
    };
    // A stored launch time replaces the limit of one day. With the last launch 48 h ago, a report
    // of 25 h ago is newer and is offered; on a first launch the same report is past 24 h and is
    // not.
    const Case cases[] = {
        { "first launch, a report of 23 h ago", 23, std::nullopt, true },
        { "first launch, a report of 25 h ago", 25, std::nullopt, false },
        { "first launch, a report of 29 days ago", 29 * 24, std::nullopt, false },
        { "last launch 48 h ago, a report of 25 h ago", 25, 48, true },
        { "last launch 1 h ago, a report of 2 h ago", 2, 1, false },
    };
    // One fixed time serves for the file ages, the stored launch and the check, so the time the
    // test takes shifts no case over its limit.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New folders for each case, so that no report, launch time or recorded name carries over.
        test::TempFolder reports;
        test::TempFolder settings;
        UserDefaults defaults(settings.file(QStringLiteral("d.json")));
        const QString lastKey = QString::fromLatin1(CrashReportOffer::kLastLaunchKey);
        if (c.lastLaunchHoursAgo)
            defaults.set(lastKey, PlistDate::fromDateTime(now.addSecs(-*c.lastLaunchHoursAgo * 3600)));
        QFile file(reports.file(QStringLiteral("Vantorelle-x.hang")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Version: 1\n");
        ASSERT_TRUE(file.flush()); // a later write would move the time again
        ASSERT_TRUE(file.setFileTime(now.addSecs(-c.hoursAgo * 3600), QFileDevice::FileModificationTime));
        file.close();

        QObject context;
        std::optional<CrashReportOffer::Offer> offered;
        CrashReportOffer::checkAtLaunch(defaults, { reports.path() }, now, &context,
            [&](const CrashReportOffer::Offer& offer) { offered = offer; });
        // The launch time is stored at once.
        ASSERT_TRUE(defaults.date(lastKey));
        EXPECT_EQ(defaults.date(lastKey)->toDateTime(), now);
        // Once the search has ended, an offer it found is waiting on the main thread.
        vt::WorkPool::shared()->waitForDone();
        // Must follow waitForDone: by then any offer has been posted, so an empty result means
        // that none was found and not that the search was still running.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(offered.has_value(), c.offered);
    }
}

} // namespace
} // namespace vt
