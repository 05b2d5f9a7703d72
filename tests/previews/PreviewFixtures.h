#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vt::test {

// Tests over the picture fixtures. The project's script makes them once into a
// folder named by the script's content, which every test process then shares.
class PreviewFixtureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!folder.isEmpty())
            return;
        const QString script = QStringLiteral(VT_SOURCE_DIR "/scripts/make-preview-fixtures.sh");
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray digest
            = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex().left(12);
        const QString shared
            = QDir::tempPath() + QStringLiteral("/vt-preview-fixtures-") + QString::fromLatin1(digest);
        // One process makes them; the others wait for it.
        QLockFile lock(shared + QStringLiteral(".lock"));
        ASSERT_TRUE(lock.lock());
        if (!QFile::exists(shared + QStringLiteral("/.made"))) {
            QTemporaryDir making(shared + QStringLiteral("-making-XXXXXX"));
            ASSERT_TRUE(making.isValid());
            QProcess make;
            make.setProcessChannelMode(QProcess::ForwardedChannels);
            make.start(QStringLiteral("bash"), { script, making.path() });
            ASSERT_TRUE(make.waitForFinished(10 * 60 * 1000));
            ASSERT_EQ(make.exitCode(), 0) << "the fixture script failed";
            QFile(making.path() + QStringLiteral("/.made")).open(QIODevice::WriteOnly);
            // Another process may have finished first; its folder is as good.
            if (QDir().rename(making.path(), shared))
                making.setAutoRemove(false);
        }
        ASSERT_TRUE(QFile::exists(shared + QStringLiteral("/.made")));
        folder = shared;
    }
    static QString path(const char* name) { return folder + QLatin1Char('/') + QString::fromLatin1(name); }
    static inline QString folder;
};

} // namespace vt::test
