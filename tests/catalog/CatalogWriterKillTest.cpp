#include "catalog/CatalogData.h"
#include "catalog/CatalogWriter.h"
#include "platform/BinaryPlist.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

using namespace vt;

namespace {

constexpr int kItems = 10000;
const char* const kChildPackage = "VT_KILL_CHILD_PACKAGE";

QByteArray encoded(int round)
{
    CatalogData data;
    data.tiles = QList<CatalogTile>();
    data.tiles->reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        CatalogTile tile;
        tile.id = QUuid::fromRfc4122(QByteArray::number(i).rightJustified(16, '0'))
                      .toString(QUuid::WithoutBraces)
                      .toUpper();
        tile.path = QStringLiteral("/photos/round-%1/IMG_%2.jpg").arg(round).arg(i);
        tile.editedCaption = QStringLiteral("caption %1").arg(round);
        tile.fileStamp = FileStamp { 1700000000.5 + i, qint64(i) * 1000 };
        data.tiles->append(tile);
    }
    data.formatVersion = CatalogData::kFormatVersion;
    return BinaryPlist::write(data.toPlist());
}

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
    if (!decoded->tiles || decoded->tiles->size() != kItems)
        return ::testing::AssertionFailure() << "items lost";
    return ::testing::AssertionSuccess();
}

// Run by the parent as a child process: saves the package again and again until killed.
TEST(CatalogWriterKillTest, ChildSavesUntilKilled)
{
    const QByteArray package = qgetenv(kChildPackage);
    if (package.isEmpty())
        GTEST_SKIP() << "only run as the child of KillDuringSaveLeavesACatalogThatOpens";
    QList<QByteArray> rounds { encoded(1), encoded(2) };
    for (int round = 0;; ++round) {
        CatalogWriteFiles files;
        files.catalogID = QStringLiteral("KILL");
        files.catalogName = QStringLiteral("Kill");
        files.thumbWrites.insert(QStringLiteral("T%1.jpg").arg(round % 50), QByteArray(2000, 't'));
        CatalogWriter::writeInPlace(files, QString::fromUtf8(package), [&] { return rounds[round % 2]; });
        QFile(QString::fromUtf8(package) + QStringLiteral("/../started")).open(QIODevice::WriteOnly);
    }
}

TEST(CatalogWriterKillTest, KillDuringSaveLeavesACatalogThatOpens)
{
    test::TempFolder home;
    test::ScopedEnv dataHome("XDG_DATA_HOME", home.path().toUtf8());
    const QString package = home.file(QStringLiteral("Kill.vantorelle"));
    ASSERT_TRUE(QDir().mkpath(package));
    ASSERT_TRUE(home.write(QStringLiteral("Kill.vantorelle/catalog.plist"), encoded(0)));
    ASSERT_TRUE(opens(package));

    for (int attempt = 0; attempt < 6; ++attempt) {
        QFile::remove(home.file(QStringLiteral("started")));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildPackage), package);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=CatalogWriterKillTest.ChildSavesUntilKilled") });
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(test::waitUntil(
            [&] { return QFile::exists(home.file(QStringLiteral("started"))); }, std::chrono::seconds(60)));
        // Somewhere inside the next write.
        QThread::msleep(QRandomGenerator::global()->bounded(1, 250));
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished());
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(opens(package)) << "after kill " << attempt;
    }
}

} // namespace
