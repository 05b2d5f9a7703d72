/*
 * Checks how one library takes over an access root from another so that a file becomes covered.
 * Roots supplies real folders on disk, a source library with two roots and a target with none; the
 * tests call adoptAuthorizedRoot and then read the target's root list and its revision counter.
 * The folders have to exist before the bookmarks are made, because adoption resolves a bookmark
 * and takes the folder it leads to rather than the stored path.
 */
#include "library/ImageLibrary.h"

#include "library/LibraryRoots.h"
#include "library/LibraryServices.h"
#include "platform/Bookmark.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Adoption = LibraryRoots::Adoption;
using test::TempFolder;

// Folders Photos, Photos/2023 and Photo in a temporary folder; the source
// catalog has roots at Photo and at Photos, in that order.
struct Roots {
    TempFolder temp;
    ImageLibrary source;
    ImageLibrary target;

    Roots()
    {
        QDir(temp.path()).mkpath(QStringLiteral("Photos/2023"));
        QDir(temp.path()).mkpath(QStringLiteral("Photo"));
        // Photo comes first and is a plain string prefix of Photos/2023/a.jpg. A comparison that
        // left out the slash would stop at this wrong root before reaching Photos.
        source.setAccessRoots({ root(QStringLiteral("Photo")), root(QStringLiteral("Photos")) });
    }
    // Cleaned so that paths built here compare equal, as strings, with those the library stores.
    QString at(const QString& name) const { return QDir::cleanPath(temp.file(name)); }
    AccessRoot root(const QString& name) const { return { Bookmark::make(at(name)), at(name) }; }
};

TEST(LibraryRootAdoptionTest, TakesOverTheRootThatCoversTheFile)
{
    Roots r;
    const QString file = r.at(QStringLiteral("Photos/2023/a.jpg"));
    EXPECT_FALSE(LibraryRoots::isCovered(r.target, file));
    EXPECT_EQ(LibraryRoots::adoptAuthorizedRoot(r.target, file, r.source), Adoption::adopted);
    ASSERT_EQ(r.target.accessRoots().size(), 1);
    EXPECT_EQ(r.target.accessRoots().first(), r.root(QStringLiteral("Photos")));
    EXPECT_EQ(r.target.rootsRevision.get(), 1);
    EXPECT_TRUE(LibraryRoots::isCovered(r.target, file));
    // A root covers its own folder too. Adoption is stricter, as the next test shows: asking for
    // the root folder itself adopts nothing.
    EXPECT_TRUE(LibraryRoots::isCovered(r.target, r.at(QStringLiteral("Photos"))));
    EXPECT_FALSE(LibraryRoots::isCovered(r.target, r.at(QStringLiteral("Photo/b.jpg"))));

    // A second file under the same root changes nothing.
    EXPECT_EQ(LibraryRoots::adoptAuthorizedRoot(r.target, r.at(QStringLiteral("Photos/b.jpg")), r.source),
        Adoption::alreadyCovered);
    EXPECT_EQ(r.target.accessRoots().size(), 1);
    EXPECT_EQ(r.target.rootsRevision.get(), 1);
}

TEST(LibraryRootAdoptionTest, PrefixTestIncludesTheSlash)
{
    Roots r;
    r.source.setAccessRoots({ r.root(QStringLiteral("Photo")) });
    EXPECT_EQ(LibraryRoots::adoptAuthorizedRoot(r.target, r.at(QStringLiteral("Photos/a.jpg")), r.source),
        Adoption::notAdopted);
    // The root folder itself is not a file under it.
    EXPECT_EQ(LibraryRoots::adoptAuthorizedRoot(r.target, r.at(QStringLiteral("Photo")), r.source),
        Adoption::notAdopted);
    EXPECT_TRUE(r.target.accessRoots().isEmpty());
    // The counter moves when the list of roots changes, so a refused adoption must leave it at 0.
    EXPECT_EQ(r.target.rootsRevision.get(), 0);
}

TEST(LibraryRootAdoptionTest, UnresolvedOrUnreachableRootsAreLeftAlone)
{
    Roots r;
    const QString file = r.at(QStringLiteral("Photos/a.jpg"));
    // Reports each drive as unreachable, so adoption has to give up although the source root does
    // cover the file.
    r.target.services.driveKnownUnreachable = [](const QString&) { return true; };
    EXPECT_EQ(LibraryRoots::adoptAuthorizedRoot(r.target, file, r.source), Adoption::notAdopted);
    // Cleared again so that the refusal below can come only from the bookmark that does not
    // resolve.
    r.target.services.driveKnownUnreachable = {};

    r.source.setAccessRoots({ AccessRoot { QByteArrayLiteral("garbage"), r.at(QStringLiteral("Photos")) } });
    EXPECT_EQ(LibraryRoots::adoptAuthorizedRoot(r.target, file, r.source), Adoption::notAdopted);
    EXPECT_TRUE(r.target.accessRoots().isEmpty());
}

TEST(LibraryRootAdoptionTest, StaleBookmarkIsRenewedAtTheFolderFound)
{
    Roots r;
    // Renamed after the bookmark was made: the stored path no longer exists, but the bookmark
    // still finds the folder.
    ASSERT_TRUE(QDir(r.temp.path()).rename(QStringLiteral("Photos"), QStringLiteral("Pictures")));
    // The source still names the old path; its bookmark leads to the renamed folder.
    const QString file = r.at(QStringLiteral("Photos/2023/a.jpg"));
    EXPECT_EQ(LibraryRoots::adoptAuthorizedRoot(r.target, file, r.source), Adoption::adopted);
    ASSERT_EQ(r.target.accessRoots().size(), 1);
    const AccessRoot adopted = r.target.accessRoots().first();
    // The target records where the folder is now and a bookmark made there, not the source's old
    // pair. Copying the old pair would leave the target with a bookmark that is already stale.
    EXPECT_EQ(adopted.path, r.at(QStringLiteral("Pictures")));
    EXPECT_EQ(adopted.bookmark, Bookmark::make(r.at(QStringLiteral("Pictures"))));
    const auto again = Bookmark::resolve(adopted.bookmark);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->stale);
}

} // namespace
} // namespace vt
