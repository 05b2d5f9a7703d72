#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vt::test {

// Runs tests of this executable again as an ordinary user (uid and gid 65534,
// no groups). Root reads and writes everything, so a refusal that only such a
// user meets (a folder the walk cannot read, a file it may not write) is tested
// there. The tests it runs skip as root and run as they are for an ordinary user.
//
//     test::OrdinaryUser user;
//     if (!user.unavailable().isEmpty())
//         GTEST_SKIP() << user.unavailable().toStdString();
//     EXPECT_TRUE(user.run({ "FolderScanTest.AnUnreadableFolderIsRefusedOnce" }));
class OrdinaryUser {
public:
    static constexpr unsigned kId = 65534;

    // Makes the user's private folders and checks that the user can be had here.
    OrdinaryUser();
    ~OrdinaryUser();
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // Why the tests cannot be run as the user on this machine; empty when they can.
    QString unavailable() const { return m_unavailable; }

    // A folder of the calling user (root) that the ordinary user may enter and
    // read but not write: the place for files of "another user".
    QString sharedFolder() const;

    // Runs the named tests ("Suite.Name") in one child with HOME, TMPDIR and
    // the XDG folders in folders of the user's own, and the variables given.
    // Succeeds only when every one of them ran and passed (a skip is a failure:
    // the child is meant to meet what root cannot); the failure holds the output.
    ::testing::AssertionResult run(
        const QStringList& tests, const QMap<QString, QString>& environment = {}) const;

private:
    QString prepare();
    static QString sharedFolder(const QString& scratch);

    std::unique_ptr<QTemporaryDir> m_scratch;
    QString m_setpriv;
    QString m_unavailable;
};

} // namespace vt::test
