/*
 * Checks the path rules for choosing where a catalog is saved: completing the extension, and
 * finding a package that encloses the chosen place. The first two tests are tables of plain paths,
 * while the last one builds real folders and links, because following a link needs the file
 * system.
 */
#include "catalog/SavePanelRules.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace vt;

TEST(SavePanelRules, TheExtensionIsAddedUnlessTheNameHasIt)
{
    // Only a final ".vantorelle", in either case, counts as the extension, so "Trip.2024" keeps
    // its dot part and gains one. A name that is nothing but ".vantorelle" still gets it. Dot
    // segments and a trailing slash are cleaned away first, and a path that leaves no file name
    // gives no result.
    const struct {
        const char* chosen;
        std::optional<QString> expected;
    } cases[] = {
        { "/a/Trips", QStringLiteral("/a/Trips.vantorelle") },
        { "/a/Trips.vantorelle", QStringLiteral("/a/Trips.vantorelle") },
        { "/a/Trips.VANTORELLE", QStringLiteral("/a/Trips.VANTORELLE") },
        { "/a/Trip.2024", QStringLiteral("/a/Trip.2024.vantorelle") },
        { "/a/Trips.vantorelle.bak", QStringLiteral("/a/Trips.vantorelle.bak.vantorelle") },
        { "/a/.vantorelle", QStringLiteral("/a/.vantorelle.vantorelle") },
        { "/a/b/../Trips/", QStringLiteral("/a/Trips.vantorelle") },
        { "/", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SavePanelRules::withExtension(QString::fromUtf8(c.chosen)), c.expected) << c.chosen;
}

TEST(SavePanelRules, APlaceInsideAnotherPackageIsFound)
{
    // Only the folders above the last component are considered, at any depth, and the package is
    // returned with the spelling it has in the path.
    const struct {
        const char* path;
        std::optional<QString> package;
    } cases[] = {
        { "/x/Trips.vantorelle/New.vantorelle", QStringLiteral("/x/Trips.vantorelle") },
        { "/x/Trips.vantorelle/Thumbnails/New.vantorelle", QStringLiteral("/x/Trips.vantorelle") },
        { "/x/Old.Vantorelle/a/New.vantorelle", QStringLiteral("/x/Old.Vantorelle") },
        { "/x/Trips.vantorelle", std::nullopt }, // replacing a package is not saving inside one
        { "/x/Trips.vantorelle.d/New.vantorelle", std::nullopt },
        { "/x/a/New.vantorelle", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SavePanelRules::enclosingPackage(QString::fromUtf8(c.path)), c.package) << c.path;
}

TEST(SavePanelRules, ALinkIntoAPackageIsFollowed)
{
    test::TempFolder folder;
    const QString package = folder.file(QStringLiteral("Trips.vantorelle"));
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/Thumbnails")));
    ASSERT_TRUE(QFile::link(package, folder.file(QStringLiteral("shortcut"))));
    ASSERT_TRUE(
        QFile::link(package + QStringLiteral("/Thumbnails"), folder.file(QStringLiteral("pictures"))));
    // The expected value is canonical because the answer comes back with links resolved, and the
    // temporary folder may itself lie behind one.
    const QString canonicalPackage = QDir(package).canonicalPath();

    EXPECT_EQ(SavePanelRules::enclosingPackage(folder.file(QStringLiteral("shortcut/New.vantorelle"))),
        canonicalPackage);
    // The folder sub does not exist, so the whole path cannot be resolved in one go. The existing
    // link pictures still leads to Trips.vantorelle/Thumbnails, and from there upwards to the
    // package.
    EXPECT_EQ(SavePanelRules::enclosingPackage(folder.file(QStringLiteral("pictures/sub/New.vantorelle"))),
        canonicalPackage);
    EXPECT_EQ(SavePanelRules::enclosingPackage(folder.file(QStringLiteral("New.vantorelle"))), std::nullopt);
}
