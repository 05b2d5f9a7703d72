/*
 * Checks that trashing on a drive and putting back use only trash folders that are the user's
 * alone, and that a link or folder slipped in under a known name redirects nothing. Tables of
 * cases build a small drive top each, run the operation, then compare results, places and bytes;
 * folders that must stay as they were are listed before and after. Folders of another owner need
 * root. For some of these cases root prepares the folders and then has tests of this program run
 * as an ordinary user, who finds the place in an environment variable.
 */
#include "platform/TrashFolders.h"

#include "platform/FreedesktopTrash.h"
#include "platform/NoReplaceMove.h"
#include "support/OrdinaryUser.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

// For the POSIX calls. The pointer from constData() lives as long as the array: within one
// expression a temporary will do, for several calls the array is kept.
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// A file that cannot be opened reads as empty, so comparing with "sand" also fails when the file
// is missing.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Folders, links and files in a drive's top folder, each owned by the user
// who will trash (`me`) or by another one. Owners other than the caller's own
// need root.
class DriveTop {
public:
    DriveTop(QString topdir, uid_t me, uid_t other)
        : m_top(std::move(topdir))
        , m_me(me)
        , m_other(other)
    {
    }

    QString path(const QString& relative) const { return m_top + u'/' + relative; }
    QString uid() const { return QString::number(m_me); }
    uid_t me() const { return m_me; }
    uid_t other() const { return m_other; }

    bool folder(const QString& relative, mode_t mode, uid_t owner) const
    {
        const QByteArray at = native(path(relative));
        // The mode is set last and by chmod, because the umask cuts the one given to mkdir: under
        // 022 a 0777 would become 0755. A name that already exists makes this fail.
        return ::mkdir(at.constData(), 0700) == 0 && own(at, owner) && ::chmod(at.constData(), mode) == 0;
    }
    // A Trash folder with its "files/" and "info/", all of one owner.
    bool trash(const QString& relative, mode_t mode, uid_t owner) const
    {
        // The outer folder comes first, as mkdir makes no parents. The mask drops the sticky bit
        // for the two inner folders.
        return folder(relative, mode, owner) && folder(relative + "/files", mode & 0777, owner)
            && folder(relative + "/info", mode & 0777, owner);
    }
    bool link(const QString& relative, const QString& target, uid_t owner) const
    {
        const QByteArray at = native(path(relative));
        // The link holds the full path of its target. lchown changes the owner of the link itself,
        // where chown would follow it and change the target.
        return ::symlink(native(path(target)).constData(), at.constData()) == 0
            && (owner == ::geteuid() || ::lchown(at.constData(), owner, owner) == 0);
    }
    bool file(const QString& relative, const QByteArray& bytes, uid_t owner) const
    {
        {
            // The inner scope closes the file, and so writes out its buffer, before the owner is
            // changed.
            QFile out(path(relative));
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                return false;
        }
        return own(native(path(relative)), owner);
    }

private:
    bool own(const QByteArray& at, uid_t owner) const
    {
        // Nothing to do for the caller's own files, so those cases work without root. The group
        // gets the same number as the user.
        return owner == ::geteuid() || ::chown(at.constData(), owner, owner) == 0;
    }

    QString m_top;
    uid_t m_me;
    uid_t m_other;
};

// Every name below a folder, links not followed, with its kind and owner.
QStringList tree(const QString& folder)
{
    QStringList names;
    // Hidden is needed for names that begin with a dot, and System for entries such as links that
    // lead nowhere.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // lstat describes a link and not its target. The octal mode includes the kind: a folder
        // open to all shows as "40777".
        struct stat st { };
        ::lstat(native(path).constData(), &st);
        names << path.mid(folder.size()) + u' ' + QString::number(st.st_mode, 8) + u' '
                + QString::number(st.st_uid);
    }
    // A folder is listed in no fixed order; sorted lists can be compared before and after.
    names.sort();
    return names;
}

// In turn: ".Trash/UID" in the shared folder, ".Trash-UID" in the drive's top, or neither, with
// the item left where it was.
enum class Lands { sharedTrash, ownTrash, refused };

// `make` builds what is on the drive before the trashing and gives false if a step failed. "UID"
// in `untouched` is a placeholder that untouchedPath fills in.
struct DriveCase {
    const char* name;
    std::function<bool(const DriveTop&)> make;
    Lands lands;
    QStringList untouched; // folders of the top that must keep what they had
    bool anotherOwner = false; // needs folders of another user
    mode_t trashMode = 0700; // the Trash folder the item lands in: made so, or as it was
};

// The shared ".Trash" is used if it is a real, sticky folder and the user's folder in it passes;
// otherwise ".Trash-UID" is tried, and if that fails too the trashing is refused. To pass, a
// folder and its "files" and "info" must be the user's, no links, and writable by nobody else.
// Reading by others does no harm: 0755 passes, while 0770, 0775 and 0757 do not.
const QList<DriveCase>& driveCases()
{
    using T = const DriveTop&;
    static const QList<DriveCase> cases {
        { "all fine, the user's folder is made", [](T t) { return t.folder(".Trash", 01777, t.other()); },
            Lands::sharedTrash, {}, true },
        { "all fine, the user's folder is there",
            [](T t) {
                return t.folder(".Trash", 01777, t.other()) && t.trash(".Trash/" + t.uid(), 0700, t.me());
            },
            Lands::sharedTrash, {}, true },
        { "no .Trash: .Trash-UID is made", [](T) { return true; }, Lands::ownTrash, {} },
        { ".Trash a link to a sticky folder",
            [](T t) {
                // The folder behind the link meets all the conditions itself, so the link is the
                // one reason to pass it over.
                return t.folder("elsewhere", 01777, t.me()) && t.trash("elsewhere/" + t.uid(), 0700, t.me())
                    && t.link(".Trash", "elsewhere", t.me());
            },
            Lands::ownTrash, { "elsewhere" } },
        { ".Trash not sticky",
            [](T t) {
                // Without the sticky bit, others who may write to ".Trash" could rename or remove
                // the user's folder in it.
                return t.folder(".Trash", 0777, t.me()) && t.trash(".Trash/" + t.uid(), 0700, t.me());
            },
            Lands::ownTrash, { ".Trash" } },
        { ".Trash/UID a link to another folder",
            [](T t) {
                // The target is the user's own and well formed, so a check that followed the link
                // would accept it.
                return t.folder(".Trash", 01777, t.other()) && t.trash("elsewhere", 0700, t.me())
                    && t.link(".Trash/" + t.uid(), "elsewhere", t.other());
            },
            Lands::ownTrash, { "elsewhere" }, true },
        { ".Trash/UID open to others",
            [](T t) {
                return t.folder(".Trash", 01777, t.other()) && t.trash(".Trash/" + t.uid(), 0777, t.me());
            },
            Lands::ownTrash, { ".Trash" }, true },
        { ".Trash/UID made 0755 by another tool",
            [](T t) {
                // Others can read this folder but not write to it. It is used as it is and keeps
                // its 0755, which the last field of the case expects.
                return t.folder(".Trash", 01777, t.me()) && t.trash(".Trash/" + t.uid(), 0755, t.me());
            },
            Lands::sharedTrash, {}, false, 0755 },
        { ".Trash/UID writable by its group",
            [](T t) {
                return t.folder(".Trash", 01777, t.me()) && t.trash(".Trash/" + t.uid(), 0770, t.me());
            },
            Lands::ownTrash, { ".Trash" } },
        { ".Trash/UID another user's",
            [](T t) {
                return t.folder(".Trash", 01777, t.other()) && t.trash(".Trash/" + t.uid(), 0700, t.other());
            },
            Lands::ownTrash, { ".Trash" }, true },
        { ".Trash/UID another user's, open to all",
            [](T t) {
                return t.folder(".Trash", 01777, t.other()) && t.trash(".Trash/" + t.uid(), 0777, t.other());
            },
            Lands::ownTrash, { ".Trash" }, true },
        { ".Trash/UID/files a link",
            [](T t) {
                // The user's folder itself is fine and just "files" leads elsewhere, so checking
                // the outer folder is not enough.
                const QString mine = ".Trash/" + t.uid();
                return t.folder(".Trash", 01777, t.other()) && t.folder(mine, 0700, t.me())
                    && t.folder(mine + "/info", 0700, t.me()) && t.folder("elsewhere", 0700, t.me())
                    && t.link(mine + "/files", "elsewhere", t.me());
            },
            Lands::ownTrash, { "elsewhere", ".Trash" }, true },
        { ".Trash/UID/info another user's",
            [](T t) {
                const QString mine = ".Trash/" + t.uid();
                return t.folder(".Trash", 01777, t.other()) && t.folder(mine, 0700, t.me())
                    && t.folder(mine + "/files", 0700, t.me()) && t.folder(mine + "/info", 0777, t.other());
            },
            Lands::ownTrash, { ".Trash" }, true },
        { ".Trash-UID a link",
            [](T t) {
                // ".Trash-UID" is the last choice: when it does not pass there is no further
                // folder to turn to, and the photo stays.
                return t.trash("elsewhere", 0700, t.me()) && t.link(".Trash-" + t.uid(), "elsewhere", t.me());
            },
            Lands::refused, { "elsewhere" } },
        { ".Trash-UID open to others", [](T t) { return t.trash(".Trash-" + t.uid(), 0777, t.me()); },
            Lands::refused, { ".Trash-UID" } },
        { ".Trash-UID another user's", [](T t) { return t.trash(".Trash-" + t.uid(), 0777, t.other()); },
            Lands::refused, { ".Trash-UID" }, true },
        { ".Trash-UID another user's, only readable by others",
            [](T t) { return t.trash(".Trash-" + t.uid(), 0755, t.other()); }, Lands::refused,
            { ".Trash-UID" }, true },
        { ".Trash-UID made 0755 by another tool",
            [](T t) { return t.trash(".Trash-" + t.uid(), 0755, t.me()); }, Lands::ownTrash, {}, false,
            0755 },
        { ".Trash-UID writable by its group", [](T t) { return t.trash(".Trash-" + t.uid(), 0775, t.me()); },
            Lands::refused, { ".Trash-UID" } },
        { ".Trash-UID writable by others alone",
            [](T t) { return t.trash(".Trash-" + t.uid(), 0757, t.me()); }, Lands::refused,
            { ".Trash-UID" } },
        { ".Trash-UID/info writable by others",
            [](T t) {
                // The outer folder and "files" pass with 0755; 0757 on "info" alone is enough for
                // a refusal.
                const QString own = ".Trash-" + t.uid();
                return t.folder(own, 0755, t.me()) && t.folder(own + "/files", 0755, t.me())
                    && t.folder(own + "/info", 0757, t.me());
            },
            Lands::refused, { ".Trash-UID" } },
        { ".Trash-UID/files a link",
            [](T t) {
                const QString own = ".Trash-" + t.uid();
                return t.folder(own, 0700, t.me()) && t.folder(own + "/info", 0700, t.me())
                    && t.folder("elsewhere", 0700, t.me()) && t.link(own + "/files", "elsewhere", t.me());
            },
            Lands::refused, { "elsewhere" } },
    };
    return cases;
}

QString untouchedPath(const DriveTop& top, const QString& relative)
{
    // A copy, because replace changes the string in place. For user 1000 ".Trash-UID" becomes
    // ".Trash-1000"; "elsewhere" stays as it is.
    QString name = relative;
    return top.path(name.replace("UID", top.uid()));
}

// One top folder per case in `base`, numbered as the cases, with the photo
// "photos/x.jpg" of `me`. Gives what the untouched folders hold.
QList<QStringList> prepareCases(const QString& base, uid_t me, uid_t other, bool withOtherOwners)
{
    QList<QStringList> before;
    for (qsizetype i = 0; i < driveCases().size(); ++i) {
        const DriveCase& c = driveCases()[i];
        const DriveTop top(base + u'/' + QString::number(i), me, other);
        // Added before a case can be skipped, so that an index in `before` means the same case as
        // in driveCases().
        before << QStringList();
        // A skipped case leaves no folder. checkCases passes over it for that reason, and
        // checkUntouched finds an empty list equal to the one stored here.
        if (c.anotherOwner && !withOtherOwners)
            continue;
        const QByteArray at = native(base + u'/' + QString::number(i));
        // The top is opened to all by chmod, whatever the umask, so that the user who trashes can
        // make ".Trash-UID" in it.
        EXPECT_TRUE(::mkdir(at.constData(), 0777) == 0 && ::chmod(at.constData(), 0777) == 0
            && (me == ::geteuid() || ::chown(at.constData(), me, me) == 0))
            << c.name;
        EXPECT_TRUE(top.folder("photos", 0755, me) && top.file("photos/x.jpg", "sand", me)) << c.name;
        // The state is built before the listing below, which thus shows the folders as the
        // trashing will find them.
        EXPECT_TRUE(c.make(top)) << c.name;
        for (const QString& folder : c.untouched)
            before.last() += tree(untouchedPath(top, folder));
    }
    return before;
}

void checkUntouched(const QString& base, uid_t me, const QList<QStringList>& before)
{
    for (qsizetype i = 0; i < driveCases().size(); ++i) {
        const DriveCase& c = driveCases()[i];
        // No folders are made here and only paths and the user's number are asked for, so the
        // other owner does not matter.
        const DriveTop top(base + u'/' + QString::number(i), me, me);
        QStringList now;
        for (const QString& folder : c.untouched)
            now += tree(untouchedPath(top, folder));
        EXPECT_EQ(now, before[i]) << c.name;
    }
}

void expectOwnFolder(const QString& path, mode_t mode, const char* name)
{
    struct stat st { };
    // lstat, so that a link to a fitting folder does not pass for the folder. A failed assertion
    // leaves just this helper; the caller goes on with its next check.
    ASSERT_EQ(::lstat(native(path).constData(), &st), 0) << name << ": " << qPrintable(path);
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << name;
    EXPECT_EQ(st.st_uid, ::getuid()) << name;
    EXPECT_EQ(st.st_mode & 0777, mode) << name;
}

// Trashes each case's photo as the calling user and puts it back.
void checkCases(const QString& base)
{
    const QString uid = QString::number(::getuid());
    for (qsizetype i = 0; i < driveCases().size(); ++i) {
        const DriveCase& c = driveCases()[i];
        const QString topdir = base + u'/' + QString::number(i);
        if (!QFileInfo::exists(topdir))
            continue;
        const QString photo = topdir + "/photos/x.jpg";
        const FreedesktopTrash::Trashed trashed = FreedesktopTrash::putOnDrive(photo, topdir);
        // A refusal must give an error and no path and leave the photo in place. There is nothing
        // to put back then.
        if (c.lands == Lands::refused) {
            EXPECT_NE(trashed.error, 0) << c.name;
            EXPECT_TRUE(trashed.trashedPath.isEmpty()) << c.name << ": " << qPrintable(trashed.trashedPath);
            EXPECT_EQ(readAll(photo), "sand") << c.name;
            continue;
        }
        const QString trash = topdir + (c.lands == Lands::sharedTrash ? "/.Trash/" + uid : "/.Trash-" + uid);
        ASSERT_EQ(trashed.error, 0) << c.name;
        EXPECT_EQ(trashed.trashedPath, trash + "/files/x.jpg") << c.name;
        EXPECT_EQ(readAll(trash + "/files/x.jpg"), "sand") << c.name;
        // The path is stored relative to the drive's top. The line breaks on both sides make the
        // match cover a whole line.
        EXPECT_TRUE(readAll(trash + "/info/x.jpg.trashinfo").contains("\nPath=photos/x.jpg\n")) << c.name;
        expectOwnFolder(trash, c.trashMode, c.name);
        EXPECT_EQ(FreedesktopTrash::putBack(trashed.trashedPath, photo), 0) << c.name;
        EXPECT_EQ(readAll(photo), "sand") << c.name;
        // Putting back must also remove the info file, or the Trash would keep an entry without
        // its item.
        EXPECT_FALSE(QFileInfo::exists(trash + "/info/x.jpg.trashinfo")) << c.name;
    }
}

TEST(TrashFoldersTest, ADrivesTrashIsUsedOnlyWhenItsFoldersAreTheUsersAlone)
{
    const bool root = ::geteuid() == 0;
    test::TempFolder base;
    const QList<QStringList> before = prepareCases(base.path(), ::getuid(), test::OrdinaryUser::kId, root);
    checkCases(base.path());
    checkUntouched(base.path(), ::getuid(), before);
    // Skipped at the end and not at the start, so that the cases without another owner have been
    // checked by then.
    if (!root)
        GTEST_SKIP() << "the cases with folders of another user need root to make them";
}

// Run as an ordinary user by TrashFoldersAsUserTest below, on folders root made.
TEST(TrashFoldersTest, PreparedCasesAsTheirUser)
{
    const QString base = qEnvironmentVariable("VT_TEST_DRIVE_CASES");
    if (base.isEmpty())
        GTEST_SKIP() << "run by TrashFoldersAsUserTest, which makes the folders of another user as root";
    checkCases(base);
}

TEST(TrashFoldersAsUserTest, AnotherUsersFoldersOnADriveAreNeitherUsedNorTouched)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    const QString base = user.sharedFolder() + "/drives";
    // The order matters: the folders are made and listed first, then the user trashes, then the
    // listing is compared. The test named in `run` skips itself without the variable given along
    // with it.
    ASSERT_TRUE(QDir().mkpath(base));
    // The user trashes; root is the other user.
    const QList<QStringList> before = prepareCases(base, test::OrdinaryUser::kId, 0, true);
    EXPECT_TRUE(
        user.run({ "TrashFoldersTest.PreparedCasesAsTheirUser" }, { { "VT_TEST_DRIVE_CASES", base } }));
    checkUntouched(base, test::OrdinaryUser::kId, before);
}

// `change` gets the trash folder relative to the drive's top and gives false if it could not make
// its change. `result` is what putBack has to return.
struct PutBackCase {
    const char* name;
    bool shared; // trashed into ".Trash/UID", else into ".Trash-UID"
    // What changed after the trash, in the trash folder `trash` (relative).
    std::function<bool(const DriveTop&, const QString& trash)> change;
    int result;
    bool anotherOwner = false;
};

bool moveAway(const DriveTop& t, const QString& from, const QString& to)
{
    return ::rename(native(t.path(from)).constData(), native(t.path(to)).constData()) == 0;
}

TEST(TrashFoldersTest, APutBackIsRefusedWhenTheTrashIsNoLongerTheUsersAlone)
{
    using T = const DriveTop&;
    using Q = const QString&;
    const int refused = FreedesktopTrash::kNotOwnTrash;
    // As when trashing, reading by others is accepted and writing is not. A link is refused
    // wherever it leads, even in the case where it points to the very ".Trash" that was renamed.
    const QList<PutBackCase> cases {
        { "nothing changed", false, [](T, Q) { return true; }, 0 },
        { "nothing changed in the shared Trash", true, [](T, Q) { return true; }, 0 },
        { "files/ swapped for a link to another files/", false,
            [](T t, Q trash) {
                // "decoy/files" holds an "x.jpg" too, with other bytes, so a put-back that
                // followed the link would bring back the wrong file.
                return moveAway(t, trash + "/files", "moved")
                    && t.link(trash + "/files", "decoy/files", t.me());
            },
            refused },
        { "the Trash swapped for a link", false,
            [](T t, Q trash) { return moveAway(t, trash, "moved") && t.link(trash, "decoy", t.me()); },
            refused },
        { "the user's folder in the shared Trash swapped for a link", true,
            [](T t, Q trash) { return moveAway(t, trash, "moved") && t.link(trash, "decoy", t.me()); },
            refused },
        { "the shared .Trash swapped for a link to itself", true,
            [](T t, Q) { return moveAway(t, ".Trash", "moved") && t.link(".Trash", "moved", t.me()); },
            refused },
        { "the shared .Trash no longer sticky", true,
            [](T t, Q) { return ::chmod(native(t.path(".Trash")).constData(), 0777) == 0; }, refused },
        { "the Trash made readable by others", false,
            [](T t, Q trash) { return ::chmod(native(t.path(trash)).constData(), 0755) == 0; }, 0 },
        { "files/ made writable by its group", false,
            [](T t, Q trash) { return ::chmod(native(t.path(trash + "/files")).constData(), 0770) == 0; },
            refused },
        { "the Trash opened to others", false,
            [](T t, Q trash) { return ::chmod(native(t.path(trash)).constData(), 0777) == 0; }, refused },
        { "the trashed file swapped for a link", false,
            [](T t, Q trash) {
                // Here the folders are untouched and the item itself is the link, so the item has
                // to be checked as well.
                return moveAway(t, trash + "/files/x.jpg", "moved.jpg")
                    && t.link(trash + "/files/x.jpg", "decoy/files/x.jpg", t.me());
            },
            refused },
        { "the Trash another user's", false,
            [](T t, Q trash) {
                return ::chown(native(t.path(trash)).constData(), t.other(), t.other()) == 0;
            },
            refused, true },
        { "info/ another user's", false,
            [](T t, Q trash) {
                return ::chown(native(t.path(trash + "/info")).constData(), t.other(), t.other()) == 0;
            },
            refused, true },
        { "the trashed file another user's", false,
            [](T t, Q trash) {
                return ::chown(native(t.path(trash + "/files/x.jpg")).constData(), t.other(), t.other()) == 0;
            },
            refused, true },
        // Not a refusal: the item is merely gone.
        { "the Trash emptied", false, [](T t, Q trash) { return QDir(t.path(trash)).removeRecursively(); },
            ENOENT },
    };
    const bool root = ::geteuid() == 0;
    for (const PutBackCase& c : cases) {
        if (c.anotherOwner && !root)
            continue;
        SCOPED_TRACE(c.name);
        test::TempFolder top;
        const DriveTop t(top.path(), ::getuid(), test::OrdinaryUser::kId);
        ASSERT_TRUE(t.folder("photos", 0755, t.me()) && t.file("photos/x.jpg", "sand", t.me()));
        // With a sticky ".Trash" the item goes into the shared folder; without one it goes into
        // ".Trash-UID".
        if (c.shared) {
            ASSERT_TRUE(t.folder(".Trash", 01777, t.me()));
        }
        // The files another user would have the put-back take instead.
        ASSERT_TRUE(t.trash("decoy", 0777, t.me()) && t.file("decoy/files/x.jpg", "decoy", t.me())
            && t.file("decoy/info/x.jpg.trashinfo", "[Trash Info]\nPath=photos/x.jpg\n", t.me()));
        const QString trash = c.shared ? ".Trash/" + t.uid() : ".Trash-" + t.uid();
        const FreedesktopTrash::Trashed trashed
            = FreedesktopTrash::putOnDrive(t.path("photos/x.jpg"), top.path());
        // The changes act on `trash`, so the item has to be in just that folder for a case to mean
        // anything.
        ASSERT_EQ(trashed.trashedPath, t.path(trash + "/files/x.jpg"));
        ASSERT_TRUE(c.change(t, trash));
        // Listed after the change and before the put-back, so a difference can come from the
        // put-back alone.
        const QStringList decoy = tree(t.path("decoy"));

        EXPECT_EQ(FreedesktopTrash::putBack(trashed.trashedPath, t.path("photos/x.jpg")), c.result);
        EXPECT_EQ(tree(t.path("decoy")), decoy);
        if (c.result == 0) {
            EXPECT_EQ(readAll(t.path("photos/x.jpg")), "sand");
            continue;
        }
        struct stat st { };
        // After a failure nothing may stand under the old name. lstat also finds a link that leads
        // nowhere, which an exists() check would miss.
        EXPECT_NE(::lstat(native(t.path("photos/x.jpg")).constData(), &st), 0);
        // Looks where the change may have taken the photo: "moved.jpg" if the file itself was
        // renamed, "moved/x.jpg" for its "files" folder, "moved/files/x.jpg" for the whole trash
        // folder, else the old place. An emptied Trash gives ENOENT and has no photo to look for.
        if (c.result == refused) {
            // The item stays where it is, with its info.
            const QString moved = QFileInfo::exists(t.path("moved.jpg")) ? t.path("moved.jpg")
                : QFileInfo::exists(t.path("moved/x.jpg"))               ? t.path("moved/x.jpg")
                : QFileInfo::exists(t.path("moved/files/x.jpg"))         ? t.path("moved/files/x.jpg")
                                                                         : t.path(trash + "/files/x.jpg");
            EXPECT_EQ(readAll(moved), "sand") << qPrintable(moved);
        }
    }
}

// Renames the folder `from` to `to` and leaves a link to `decoy` in its place
// at the first rename the trash makes, just before it, then lets it run.
struct SwapAtRename {
    QString from;
    QString to;
    QString decoy;
    // Limits the swap to the first call, and tells the test afterwards that the hook was reached
    // at all. Without that a test could pass with no swap made.
    bool swapped = false;
    // hook() captures `this`, so the object must stay where it was built. It comes last so that
    // the paths and the flag are set up before the hook is in place.
    NoReplaceMove::ScopedSysCalls calls { hook() };

    NoReplaceMove::SysCalls hook()
    {
        NoReplaceMove::SysCalls sys;
        sys.renameat2 = [this](const char* source, const char* target, unsigned flags) {
            if (!swapped) {
                swapped = true;
                // Calls rename directly and not through the hook, so it does not come back here.
                EXPECT_EQ(::rename(native(from).constData(), native(to).constData()), 0);
                EXPECT_EQ(::symlink(native(decoy).constData(), native(from).constData()), 0);
            }
            // The real call gets the names unchanged, so the outcome shows whether they lead
            // through the swapped name or not.
            return ::renameat2(AT_FDCWD, source, AT_FDCWD, target, flags);
        };
        return sys;
    }
};

// Swaps a folder after the checks and right before the move, in three places: the Trash on the way
// in, its "files" on the way out, and the original folder on the way out. In all three the move
// must stay with the folder that was checked, whatever its name is by then.
TEST(TrashFoldersTest, AFolderSwappedForALinkWhileTheItemMovesDoesNotRedirectIt)
{
    const QString uid = QString::number(::getuid());
    {
        SCOPED_TRACE("into the Trash");
        test::TempFolder top;
        const DriveTop t(top.path(), ::getuid(), ::getuid());
        ASSERT_TRUE(t.folder("photos", 0755, t.me()) && t.file("photos/x.jpg", "sand", t.me()));
        // The trash folder has to exist beforehand to be renamed. The decoy has the same inner
        // folders and is open to all, so a redirected move would succeed there.
        ASSERT_TRUE(t.trash(".Trash-" + uid, 0700, t.me()) && t.trash("decoy", 0777, t.me()));
        FreedesktopTrash::Trashed trashed;
        {
            SwapAtRename swap { t.path(".Trash-" + uid), t.path("taken"), t.path("decoy") };
            trashed = FreedesktopTrash::putOnDrive(t.path("photos/x.jpg"), top.path());
            EXPECT_TRUE(swap.swapped);
        }
        EXPECT_EQ(trashed.error, 0);
        // Photo and info are both in the checked folder, now named "taken".
        EXPECT_EQ(readAll(t.path("taken/files/x.jpg")), "sand");
        EXPECT_TRUE(QFileInfo::exists(t.path("taken/info/x.jpg.trashinfo")));
        // The decoy holds its two folders and nothing else.
        EXPECT_EQ(tree(t.path("decoy")), QStringList({ "/files 40777 " + uid, "/info 40777 " + uid }));
    }
    {
        SCOPED_TRACE("out of the Trash");
        test::TempFolder top;
        const DriveTop t(top.path(), ::getuid(), ::getuid());
        ASSERT_TRUE(t.folder("photos", 0755, t.me()) && t.file("photos/x.jpg", "sand", t.me()));
        // The decoy has a file of the same name with other bytes, so a followed link would show in
        // what comes back.
        ASSERT_TRUE(t.folder("decoy", 0777, t.me()) && t.file("decoy/x.jpg", "decoy", t.me()));
        const FreedesktopTrash::Trashed trashed
            = FreedesktopTrash::putOnDrive(t.path("photos/x.jpg"), top.path());
        ASSERT_EQ(trashed.error, 0);
        {
            const QString files = t.path(".Trash-" + uid + "/files");
            // This time the name the item is taken from is swapped, as the Trash is the source of
            // the move.
            SwapAtRename swap { files, t.path("taken"), t.path("decoy") };
            EXPECT_EQ(FreedesktopTrash::putBack(trashed.trashedPath, t.path("photos/x.jpg")), 0);
            EXPECT_TRUE(swap.swapped);
        }
        EXPECT_EQ(readAll(t.path("photos/x.jpg")), "sand");
        EXPECT_EQ(readAll(t.path("decoy/x.jpg")), "decoy");
        // The photo was moved out of the renamed folder, not copied.
        EXPECT_FALSE(QFileInfo::exists(t.path("taken/x.jpg")));
    }
    {
        SCOPED_TRACE("into the folder it came from, swapped at the rename");
        test::TempFolder top;
        const DriveTop t(top.path(), ::getuid(), ::getuid());
        ASSERT_TRUE(t.folder("photos", 0755, t.me()) && t.file("photos/x.jpg", "sand", t.me()));
        ASSERT_TRUE(t.folder("decoy", 0777, t.me()));
        const FreedesktopTrash::Trashed trashed
            = FreedesktopTrash::putOnDrive(t.path("photos/x.jpg"), top.path());
        ASSERT_EQ(trashed.error, 0);
        {
            // The swapped name is now the destination: a redirected move would put the photo into
            // the empty decoy.
            SwapAtRename swap { t.path("photos"), t.path("taken"), t.path("decoy") };
            EXPECT_EQ(FreedesktopTrash::putBack(trashed.trashedPath, t.path("photos/x.jpg")), 0);
            EXPECT_TRUE(swap.swapped);
        }
        // Into the folder that was opened and checked, under its new name.
        EXPECT_EQ(readAll(t.path("taken/x.jpg")), "sand");
        EXPECT_TRUE(QDir(t.path("decoy")).isEmpty());
    }
}

// The folder an item left, recorded when it was trashed, is the only one its
// put-back moves it into: not another folder or a link put under its name.
TEST(TrashFoldersTest, APutBackGoesOnlyIntoTheFolderTheItemLeft)
{
    using T = const DriveTop&;
    const int refused = FreedesktopTrash::kNotItsFolder;
    struct Case {
        const char* name;
        std::function<bool(T)> change; // after the trash
        int result;
        QString landsIn; // where the photo is then; empty: still in the Trash
        bool recorded = true; // the ".trashinfo" keeps the folder recorded at the trash
        QString through = "photos"; // the item's folder as the catalog names it
    };
    // What counts is which folder the name leads to, not the name itself. A link to the recorded
    // folder is accepted and the photo lands in "moved", while another folder under the old name
    // is refused. With no record there is nothing to compare with: a folder of the user's is then
    // accepted and a link is not.
    const QList<Case> cases {
        { "nothing changed", [](T) { return true; }, 0, "photos" },
        { "a link to another folder in its place",
            [](T t) { return moveAway(t, "photos", "moved") && t.link("photos", "decoy", t.me()); }, refused,
            {} },
        { "another folder under its name",
            [](T t) { return moveAway(t, "photos", "moved") && t.folder("photos", 0777, t.me()); }, refused,
            {} },
        { "removed and made again",
            [](T t) {
                // rmdir works because the photo, the one item in the folder, is in the Trash. The
                // new folder has the same name, owner and mode and still is not the one the photo
                // left.
                return ::rmdir(native(t.path("photos")).constData()) == 0 && t.folder("photos", 0755, t.me());
            },
            refused, {} },
        { "moved away, a link to it in its place",
            [](T t) { return moveAway(t, "photos", "moved") && t.link("photos", "moved", t.me()); }, 0,
            "moved" },
        { "named through a link of the user's all along", [](T) { return true; }, 0, "photos", true,
            "linked" },
        { "nothing recorded: a folder of the user's", [](T) { return true; }, 0, "photos", false },
        { "nothing recorded: a link in its place",
            [](T t) { return moveAway(t, "photos", "moved") && t.link("photos", "decoy", t.me()); }, refused,
            {}, false },
        { "gone", [](T t) { return ::rmdir(native(t.path("photos")).constData()) == 0; }, ENOENT, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder top;
        const DriveTop t(top.path(), ::getuid(), ::getuid());
        ASSERT_TRUE(t.folder("photos", 0755, t.me()) && t.file("photos/x.jpg", "sand", t.me()));
        // "linked" exists before the trashing, so one case can go through the link both ways. The
        // decoy is open to all, so a wrong move into it would not fail on permissions.
        ASSERT_TRUE(t.folder("decoy", 0777, t.me()) && t.link("linked", "photos", t.me()));
        const QString photo = t.path(c.through + "/x.jpg");
        const FreedesktopTrash::Trashed trashed = FreedesktopTrash::putOnDrive(photo, top.path());
        ASSERT_EQ(trashed.error, 0);
        ASSERT_TRUE(trashed.folder.has_value());
        ASSERT_TRUE(c.change(t));

        const QString info = FreedesktopTrash::infoPathFor(trashed.trashedPath);
        const QByteArray line = QByteArray(FreedesktopTrash::folderKey) + '=' + trashed.folder->text() + '\n';
        // The record has to be the last line, because the case below removes it by cutting that
        // many bytes off the end.
        ASSERT_TRUE(readAll(info).endsWith(line));
        if (!c.recorded) {
            // As another Trash client writes it.
            QFile out(info);
            // Read before `out` is opened, since opening with Truncate empties the file.
            const QByteArray other = readAll(info).chopped(line.size());
            ASSERT_TRUE(
                out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(other) == other.size());
        }
        EXPECT_EQ(FreedesktopTrash::putBack(trashed.trashedPath, photo), c.result);
        EXPECT_TRUE(QDir(t.path("decoy")).isEmpty());
        // A put-back that fails leaves both the photo and its info in the Trash, so it can be
        // tried again later.
        if (c.landsIn.isEmpty()) {
            EXPECT_EQ(readAll(trashed.trashedPath), "sand");
            EXPECT_TRUE(QFileInfo::exists(FreedesktopTrash::infoPathFor(trashed.trashedPath)));
        } else {
            EXPECT_EQ(readAll(t.path(c.landsIn + "/x.jpg")), "sand");
            EXPECT_FALSE(QFileInfo::exists(FreedesktopTrash::infoPathFor(trashed.trashedPath)));
        }
    }
}

// Two albums for two kinds of swap: the first is replaced by a link, the second by a folder. The
// photos carry the album's name, as in "palbum.jpg", so they do not clash in the one "files"
// folder.
const QStringList kAlbums { "album", "album2" };

// Run as the ordinary user by TrashFoldersAsUserTest below: trashes each
// album's photo into the Trash of the drive at VT_TEST_PUT_BACK_TOP.
TEST(TrashFoldersTest, TrashAsTheirUser)
{
    // Without the variable this is an ordinary run of the tests, with no drive prepared, so the
    // test skips itself.
    const QString top = qEnvironmentVariable("VT_TEST_PUT_BACK_TOP");
    if (top.isEmpty())
        GTEST_SKIP() << "run by TrashFoldersAsUserTest";
    for (const QString& album : kAlbums) {
        const FreedesktopTrash::Trashed trashed
            = FreedesktopTrash::putOnDrive(top + "/" + album + "/p" + album + ".jpg", top);
        ASSERT_EQ(trashed.error, 0) << qPrintable(album);
        EXPECT_EQ(trashed.trashedPath,
            top + "/.Trash-" + QString::number(::getuid()) + "/files/p" + album + ".jpg");
    }
}

// Run as the ordinary user after another user put a link and a folder of
// theirs in place of the albums.
TEST(TrashFoldersTest, PutBackAsTheirUser)
{
    const QString top = qEnvironmentVariable("VT_TEST_PUT_BACK_TOP");
    if (top.isEmpty())
        GTEST_SKIP() << "run by TrashFoldersAsUserTest";
    for (const QString& album : kAlbums) {
        SCOPED_TRACE(qPrintable(album));
        // Built anew from the naming rule, because the trashing was a separate run and left
        // nothing but its files.
        const QString trashed = top + "/.Trash-" + QString::number(::getuid()) + "/files/p" + album + ".jpg";
        EXPECT_EQ(FreedesktopTrash::putBack(trashed, top + "/" + album + "/p" + album + ".jpg"),
            FreedesktopTrash::kNotItsFolder);
        EXPECT_EQ(readAll(trashed), "sand");
    }
}

// On a drive whose top others may write and that is not sticky, another user
// renames the album the photo was trashed from and puts a link to a folder of
// theirs in its place (or a folder of theirs): the put-back moves nothing.
TEST(TrashFoldersAsUserTest, APutBackFollowsNoLinkOrFolderOfAnotherUser)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    const QString top = user.sharedFolder() + "/put-back";
    const uid_t me = test::OrdinaryUser::kId;
    // The ordinary user owns the albums; the user running this test plays the other one.
    const DriveTop t(top, me, ::getuid());
    // chmod after mkpath, as the umask would cut the mode. With 0777 the ordinary user can make
    // the trash folder in this top.
    ASSERT_TRUE(QDir().mkpath(top) && ::chmod(native(top).constData(), 0777) == 0);
    for (const QString& album : kAlbums)
        ASSERT_TRUE(t.folder(album, 0755, me) && t.file(album + "/p" + album + ".jpg", "sand", me));
    // Another user's folder that anyone may write: a followed link would land there.
    ASSERT_TRUE(t.folder("nobody", 0777, t.other()));
    const QMap<QString, QString> environment { { "VT_TEST_PUT_BACK_TOP", top } };
    // Asserted, as the rest has no meaning unless both photos are in the Trash. The swaps have to
    // come after this run and before the put-back.
    ASSERT_TRUE(user.run({ "TrashFoldersTest.TrashAsTheirUser" }, environment));

    ASSERT_TRUE(moveAway(t, "album", "album.moved") && t.link("album", "nobody", t.other()));
    ASSERT_TRUE(moveAway(t, "album2", "album2.moved") && t.folder("album2", 0777, t.other()));
    EXPECT_TRUE(user.run({ "TrashFoldersTest.PutBackAsTheirUser" }, environment));
    // Both places a misled put-back could have reached stay empty: the folder behind the link and
    // the one under the album's name.
    EXPECT_TRUE(QDir(t.path("nobody")).isEmpty());
    EXPECT_TRUE(QDir(t.path("album2")).isEmpty());
    for (const QString& album : kAlbums)
        EXPECT_EQ(readAll(t.path(".Trash-" + t.uid() + "/files/p" + album + ".jpg")), "sand");
}

} // namespace
} // namespace vt
