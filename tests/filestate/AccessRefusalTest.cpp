#include "filestate/AccessRefusal.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vt {
namespace {

TEST(AccessRefusalTest, ProtectedPlaces)
{
    for (const char* path : { "/usr/share", "/proc", "/proc/1/fd", "/sys/class", "/dev", "/run/lock",
             "/boot/", "/etc/ssl", "/bin", "/sbin/tools", "/lib64" })
        EXPECT_TRUE(AccessRefusal::isProtected(path)) << path;
    for (const char* path : { "/usr/local/photos", "/run/media/ann/Card", "/run/user/1000/gvfs/share",
             "/procx", "/home/ann", "/usrx", "/media/ann/Drive", "/mnt/photos", "/srv/photos" })
        EXPECT_FALSE(AccessRefusal::isProtected(path)) << path;
}

TEST(AccessRefusalTest, KindsOfFailure)
{
    for (const auto& [code, kind] : std::vector<std::pair<std::optional<int>, AccessRefusal::Kind>> {
             { EPERM, AccessRefusal::Kind::refused }, { EACCES, AccessRefusal::Kind::refused },
             { ENXIO, AccessRefusal::Kind::driveGone }, { ENODEV, AccessRefusal::Kind::driveGone },
             { EIO, AccessRefusal::Kind::driveGone }, { ENOTCONN, AccessRefusal::Kind::driveGone },
             { ETIMEDOUT, AccessRefusal::Kind::driveGone }, { ESTALE, AccessRefusal::Kind::driveGone },
             { ENETDOWN, AccessRefusal::Kind::driveGone }, { EHOSTDOWN, AccessRefusal::Kind::driveGone },
             { ENOENT, AccessRefusal::Kind::other }, { std::nullopt, AccessRefusal::Kind::other } })
        EXPECT_EQ(AccessRefusal::kind(code), kind) << code.value_or(-1);
    // A path that is not there is not refused: opening it reports a missing file.
    EXPECT_FALSE(AccessRefusal::readRefused(QStringLiteral("/no/such/catalog.vantorelle")));
    EXPECT_FALSE(AccessRefusal::readRefused(QStringLiteral("/")));
}

TEST(AccessRefusalTest, SortingByCodeAndAccess)
{
    const QList<AccessRefusal::Refused> refused { { "/home/a", EACCES }, { "/home/b", EPERM },
        { "/home/c", {} }, { "/usr/d", EACCES } };
    const AccessRefusal::Sorted on = AccessRefusal::sort(refused, true);
    EXPECT_EQ(on.noPermission, QStringList { "/home/a" });
    EXPECT_EQ(on.protectedPlaces, (QStringList { "/home/b", "/home/c", "/usr/d" }));
    EXPECT_TRUE(on.needsFullDiskAccess.isEmpty());
    const AccessRefusal::Sorted off = AccessRefusal::sort(refused, false);
    EXPECT_EQ(off.needsFullDiskAccess, (QStringList { "/home/a", "/home/b", "/home/c" }));
    EXPECT_EQ(off.protectedPlaces, QStringList { "/usr/d" });
}

TEST(AccessRefusalTest, AddAlerts)
{
    EXPECT_EQ(AccessRefusal::names({ "/x/Trip/", "/y", "/z" }), "“Trip” and 2 more");
    EXPECT_FALSE(AccessRefusal::addAlert({}, {}, {}, {}));

    const auto one = AccessRefusal::addAlert({}, {}, { "/usr/share" }, {});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->title, "Vantorelle could not add the folder “share”.");
    EXPECT_EQ(one->text, "“share” is protected by the system and cannot be added.");
    EXPECT_FALSE(one->offerSettings);

    const auto mixed
        = AccessRefusal::addAlert({}, { "/media/ann/Drive/Photos" }, {}, { "/home/a", "/home/b" });
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->title, "Vantorelle could not add some folders.");
    EXPECT_EQ(mixed->text,
        "2 folders cannot be read: their permissions do not allow it. On a network drive, you may need "
        "permission "
        "from its administrator. The drive with “Photos” was disconnected or stopped responding while "
        "adding; "
        "reconnect it and add the folder again. Files already added are skipped.");

    const auto counted = AccessRefusal::addAlert({}, {}, { "/usr/a" }, { "/home/b" });
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->title, "Vantorelle could not add 2 folders (“a” and 1 more).");

    const auto gone = AccessRefusal::addAlert({}, { "/media/x/Cards" }, {}, {});
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->title, "Adding stopped before the end.");
}

} // namespace
} // namespace vt
