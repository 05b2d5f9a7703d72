#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vt::test {

// Tests over the picture fixtures, which the project's script makes once for
// all suites of the test program.
class PreviewFixtureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (folder)
            return;
        folder = std::make_unique<QTemporaryDir>();
        QProcess make;
        make.setProcessChannelMode(QProcess::ForwardedChannels);
        make.start(QStringLiteral("bash"),
            { QStringLiteral(VT_SOURCE_DIR "/scripts/make-preview-fixtures.sh"), folder->path() });
        ASSERT_TRUE(make.waitForFinished(10 * 60 * 1000));
        ASSERT_EQ(make.exitCode(), 0) << "the fixture script failed";
    }
    static QString path(const char* name) { return folder->filePath(QString::fromLatin1(name)); }
    static inline std::unique_ptr<QTemporaryDir> folder;
};

} // namespace vt::test
