/*
 * Starts a child process that saves a catalog over and over, kills it at a point the child has
 * chosen from its seed, and checks that the package still opens. The two sides meet through a
 * file: the child writes it when it has stopped, and the parent waits for it before killing. One
 * seed yields the child seeds of all six attempts, so a failing run can be repeated. The package
 * is carried over from attempt to attempt, so each child starts from what the last kill left.
 */
#include "catalog/CatalogData.h"
#include "platform/BinaryPlist.h"
#include "support/TestSupport.h"

#include "KillFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdio>

using namespace vt;
using namespace vt::test::kill;

namespace {

// The catalog in the package opens: it parses and decodes with every item.
::testing::AssertionResult opens(const QString& package)
{
    QFile file(package + QStringLiteral("/catalog.plist"));
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no catalog.plist";
    const PlistValue root = BinaryPlist::read(file.readAll());
    const Decoded<CatalogData> decoded = CatalogData::fromPlist(root);
    if (!decoded)
        return ::testing::AssertionFailure() << "does not decode";
    // Decoding alone is not enough: a catalog that lost some of its items would still decode, so
    // the count is compared as well.
    if (!decoded->tiles || decoded->tiles->size() != kItems)
        return ::testing::AssertionFailure() << "items lost";
    return ::testing::AssertionSuccess();
}

// VT_KILL_SEED repeats a run; else a fresh seed, printed.
quint32 killSeed()
{
    bool ok = false;
    const quint32 given = qEnvironmentVariable("VT_KILL_SEED").toUInt(&ok);
    // An unset or unreadable variable leaves ok false; a given 0 counts as a seed.
    return ok ? given : QRandomGenerator::system()->generate();
}

TEST(CatalogWriterKillTest, KillDuringSaveLeavesACatalogThatOpens)
{
    test::TempFolder home;
    const QString package = home.file(QStringLiteral("Kill.vantorelle"));
    ASSERT_TRUE(QDir().mkpath(package));
    // Round 0 is in place before the first child starts, so even a kill during the first save must
    // leave something that opens.
    ASSERT_TRUE(home.write(QStringLiteral("Kill.vantorelle/catalog.plist"), encoded(0)));
    ASSERT_TRUE(opens(package));

    const quint32 seed = killSeed();
    std::printf("kill seed %u (VT_KILL_SEED=%u repeats these kills)\n", seed, seed);
    std::fflush(stdout);
    RecordProperty("kill_seed", std::to_string(seed));
    QRandomGenerator seeds(seed);

    const QString stopped = home.file(QString::fromLatin1(kStoppedFile));
    for (int attempt = 0; attempt < 6; ++attempt) {
        // The last attempt's file would end the wait at once, before this child has stopped.
        QFile::remove(stopped);
        const quint32 childSeed = seeds.generate();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(VT_KILL_CHILD), { package, QString::number(childSeed) });
        ASSERT_TRUE(child.waitForStarted());
        // The child stops dead before the chosen call of a save and is killed there.
        ASSERT_TRUE(
            test::waitUntil([&] { return QFile::exists(stopped) || child.state() == QProcess::NotRunning; },
                std::chrono::seconds(60)))
            << "seed " << seed << ", attempt " << attempt;
        // The wait also ends when the child exits by itself, which means that it was not stopped
        // within a save.
        ASSERT_TRUE(QFile::exists(stopped)) << "the child ended with " << child.exitCode();
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished());
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(opens(package)) << "seed " << seed << ", attempt " << attempt << ", killed before call "
                                    << home.read(QString::fromLatin1(kStoppedFile)).toStdString();
    }
}

} // namespace
