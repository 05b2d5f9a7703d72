#include "platform/ExtendedAttributes.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>

namespace vt {
namespace {

namespace XA = ExtendedAttributes;
using XA::Status;

class ExtendedAttributesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.write(QStringLiteral("photo.jpg"), "jpeg")); }

    // Skips the test where the temporary folder's file system keeps no user attributes.
    bool supported()
    {
        const auto probe = XA::set(file, QStringLiteral("com.vantorelle.probe"), "1");
        if (probe.status == Status::Unsupported)
            return false;
        EXPECT_EQ(probe.status, Status::Done) << probe.error;
        XA::remove(file, QStringLiteral("com.vantorelle.probe"));
        return true;
    }

    test::TempFolder folder;
    const QString file = folder.file(QStringLiteral("photo.jpg"));
};

TEST_F(ExtendedAttributesTest, SetGetListRemove)
{
    if (!supported())
        GTEST_SKIP() << "no user attributes on the temporary folder's file system";

    const QByteArray binary("a\0b\xff", 4);
    ASSERT_EQ(XA::set(file, QStringLiteral("com.vantorelle.tags"), "first").status, Status::Done);
    ASSERT_EQ(XA::set(file, QStringLiteral("com.vantorelle.tags"), binary).status, Status::Done);
    ASSERT_EQ(XA::set(file, QStringLiteral("com.vantorelle.empty"), QByteArray()).status, Status::Done);

    const auto tags = XA::get(file, QStringLiteral("com.vantorelle.tags"));
    ASSERT_EQ(tags.status, Status::Done);
    EXPECT_EQ(tags.value, binary);
    const auto empty = XA::get(file, QStringLiteral("com.vantorelle.empty"));
    ASSERT_EQ(empty.status, Status::Done);
    EXPECT_TRUE(empty.value.isEmpty());

    // Stored in the user namespace under the full name.
    char raw[16] = {};
    EXPECT_EQ(
        ::getxattr(QFile::encodeName(file).constData(), "user.com.vantorelle.tags", raw, sizeof raw), 4);
    EXPECT_EQ(std::memcmp(raw, binary.constData(), 4), 0);

    auto listed = XA::list(file);
    ASSERT_EQ(listed.status, Status::Done);
    std::sort(listed.names.begin(), listed.names.end());
    EXPECT_EQ(listed.names,
        (QStringList { QStringLiteral("com.vantorelle.empty"), QStringLiteral("com.vantorelle.tags") }));

    EXPECT_EQ(XA::remove(file, QStringLiteral("com.vantorelle.tags")).status, Status::Done);
    const auto gone = XA::get(file, QStringLiteral("com.vantorelle.tags"));
    EXPECT_EQ(gone.status, Status::Absent);
    EXPECT_EQ(gone.error, ENODATA);
    EXPECT_EQ(XA::remove(file, QStringLiteral("com.vantorelle.tags")).status, Status::Absent);
    EXPECT_EQ(XA::list(file).names, QStringList { QStringLiteral("com.vantorelle.empty") });
}

TEST_F(ExtendedAttributesTest, ListLeavesOutOtherAttributes)
{
    if (!supported())
        GTEST_SKIP() << "no user attributes on the temporary folder's file system";
    const QByteArray native = QFile::encodeName(file);
    ASSERT_EQ(::setxattr(native.constData(), "user.other", "x", 1, 0), 0);
    ASSERT_EQ(::setxattr(native.constData(), "user.com.vantorelleX", "x", 1, 0), 0);
    EXPECT_EQ(XA::list(file).names, QStringList());
    ASSERT_EQ(XA::set(file, QStringLiteral("com.vantorelle.rating"), "5").status, Status::Done);
    EXPECT_EQ(XA::list(file).names, QStringList { QStringLiteral("com.vantorelle.rating") });
    EXPECT_EQ(XA::get(file, QStringLiteral("com.vantorelle.other")).status, Status::Absent);
}

TEST_F(ExtendedAttributesTest, SymbolicLinkIsNotFollowed)
{
    if (!supported())
        GTEST_SKIP() << "no user attributes on the temporary folder's file system";
    const QString link = folder.file(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_EQ(XA::set(file, QStringLiteral("com.vantorelle.note"), "on the file").status, Status::Done);

    EXPECT_EQ(XA::get(link, QStringLiteral("com.vantorelle.note")).status, Status::Absent);
    const auto written = XA::set(link, QStringLiteral("com.vantorelle.note"), "through the link");
    EXPECT_EQ(written.status, Status::Failed);
    EXPECT_EQ(written.error, EPERM);
    EXPECT_EQ(XA::get(file, QStringLiteral("com.vantorelle.note")).value, QByteArray("on the file"));
}

TEST_F(ExtendedAttributesTest, RefusesNamesOutsideOwnPrefix)
{
    for (const char* name :
        { "", "com.vantorelle.", "user.com.vantorelle.x", "org.example.x", "com.vantorellex" }) {
        const QString n = QString::fromUtf8(name);
        for (const auto& result : { XA::get(file, n), XA::set(file, n, "v"), XA::remove(file, n) }) {
            EXPECT_EQ(result.status, Status::Failed) << name;
            EXPECT_EQ(result.error, EINVAL) << name;
        }
    }
}

TEST_F(ExtendedAttributesTest, ErrorsAreSortedByKind)
{
    struct Case {
        int error;
        Status expected;
    };
    const Case cases[] = {
        { ENOTSUP, Status::Unsupported },
        { EOPNOTSUPP, Status::Unsupported },
        { ENODATA, Status::Absent },
        { EACCES, Status::Failed },
        { EIO, Status::Failed },
    };
    for (const Case& c : cases) {
        XA::SysCalls sys;
        sys.get = [&](const char*, const char*, void*, size_t) -> ssize_t {
            errno = c.error;
            return -1;
        };
        sys.set = [&](const char*, const char*, const void*, size_t) {
            errno = c.error;
            return -1;
        };
        sys.remove = [&](const char*, const char*) {
            errno = c.error;
            return -1;
        };
        sys.list = [&](const char*, char*, size_t) -> ssize_t {
            errno = c.error;
            return -1;
        };
        XA::ScopedSysCalls scope(sys);
        const QString name = QStringLiteral("com.vantorelle.x");
        for (const auto& result :
            { XA::get(file, name), XA::set(file, name, "v"), XA::remove(file, name), XA::list(file) }) {
            EXPECT_EQ(result.status, c.expected) << c.error;
            EXPECT_EQ(result.error, c.error);
        }
    }
}

TEST_F(ExtendedAttributesTest, FileSystemWithoutUserAttributes)
{
    // The process file system keeps no user attributes.
    const auto result = XA::get(QStringLiteral("/proc/self/comm"), QStringLiteral("com.vantorelle.x"));
    EXPECT_EQ(result.status, Status::Unsupported) << result.error;
    EXPECT_EQ(XA::set(QStringLiteral("/proc/self/comm"), QStringLiteral("com.vantorelle.x"), "v").status,
        Status::Unsupported);
}

TEST_F(ExtendedAttributesTest, MissingFileIsAFailure)
{
    const auto result = XA::get(folder.file(QStringLiteral("absent")), QStringLiteral("com.vantorelle.x"));
    EXPECT_EQ(result.status, Status::Failed);
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_EQ(XA::list(folder.file(QStringLiteral("absent"))).error, ENOENT);
}

TEST_F(ExtendedAttributesTest, ValueGrowingWhileReadIsReadAgain)
{
    // Another process rewrites the value between the size query and the read.
    QByteArray stored("abc");
    int calls = 0;
    XA::SysCalls sys;
    sys.get = [&](const char*, const char*, void* value, size_t size) -> ssize_t {
        if (++calls == 2)
            stored = "longer value";
        if (size == 0)
            return ssize_t(stored.size());
        if (size < size_t(stored.size())) {
            errno = ERANGE;
            return -1;
        }
        std::memcpy(value, stored.constData(), size_t(stored.size()));
        return ssize_t(stored.size());
    };
    XA::ScopedSysCalls scope(sys);
    const auto result = XA::get(file, QStringLiteral("com.vantorelle.x"));
    ASSERT_EQ(result.status, Status::Done);
    EXPECT_EQ(result.value, QByteArray("longer value"));
    EXPECT_GT(calls, 2);
}

} // namespace
} // namespace vt
