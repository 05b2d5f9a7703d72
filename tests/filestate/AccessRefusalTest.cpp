#include "filestate/AccessRefusal.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vt {
namespace {

TEST(AccessRefusalTest, ProtectedPlaces)
{
    for (const char* path : { "/usr/share", "/Library/Apple/x", "/System", "/bin", "/sbin/tools" })
        EXPECT_TRUE(AccessRefusal::isProtected(path)) << path;
    for (const char* path : { "/usr/local/photos", "/System/Volumes/Data/Users/me/Pictures",
             "/Library/ApplePhotos", "/home/ann", "/usrx" })
        EXPECT_FALSE(AccessRefusal::isProtected(path)) << path;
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
