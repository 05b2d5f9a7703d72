/*
 * Checks how a catalogued file's state is decided from its path, its recorded identity and stamp,
 * and the mounted volumes. The table of cases runs on an in-memory file system whose functions the
 * classifier calls in place of the real ones. A decision asks first about the drive, then the
 * path, then the same path on the recorded volume's present mount point, and last the file number,
 * which counts only when the origin or stamp agrees. Later tests count the calls made, and the
 * last two use real files, where the order of creating, renaming and deleting decides which file
 * holds which number.
 */
#include "filestate/FileStateCheck.h"

#include "filestate/CheckedFolders.h"
#include "filestate/FileNumberIndex.h"
#include "platform/FileIdentity.h"
#include "support/ReusedNumber.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace vt {
namespace {

// A file system of paths with inodes, volumes and stamps, and the drive cache's
// answers, behind the classifier's seam.
struct File {
    // An errno value as lstat would leave it. With 0 the file answers; with anything else the
    // entry exists but its number is not handed out.
    int error = 0;
    quint64 inode = 1;
    // Empty stands for a file whose volume has no readable UUID. The default matches the identity
    // that most cases record, so a plain File() is on the recorded volume.
    QString uuid = QStringLiteral("U");
    QString fsType = QStringLiteral("ext4");
    // Left unset, there is nothing to compare with a recorded stamp or origin, and the matching
    // test is passed over.
    std::optional<FileStamp> stamp;
    std::optional<FileOrigin> origin;
    QString device = QStringLiteral("dev-8-1");

    // Each setter returns the object itself, so calls chain on a temporary as in
    // File().born(200).stamped(s). The result has to be copied in the same expression, which add()
    // does by storing it in the hash.
    File& failing(int e) { return error = e, *this; }
    File& onDevice(const char* d) { return device = QString::fromUtf8(d), *this; }
    File& number(quint64 n) { return inode = n, *this; }
    File& on(const char* u) { return uuid = QString::fromUtf8(u), *this; }
    File& type(const char* t) { return fsType = QString::fromUtf8(t), *this; }
    File& stamped(FileStamp s) { return stamp = s, *this; }
    File& born(qint64 at) { return origin = FileOrigin { FileOrigin::Kind::birth, at }, *this; }
};

struct FakeDisk {
    QHash<QString, File> files;
    QHash<QString, QString> byNumber; // "volume path|number" → path
    QSet<QString> searching; // "volume path|number" whose drive's walk has not answered
    QSet<QString> unreachable;
    // Drive errors in the order they were reported, so that a test can tell both which came and
    // how many.
    QList<std::pair<QString, int>> notedErrors;
    // Counts calls to lstat, to prove that a drive known to be dead is not touched.
    int lstats = 0;

    void add(const QString& path, const File& file = File()) { files.insert(path, file); }
    // A file that the number 7 on the drive at `volumePath` names, born at 100.
    void numbered(const char* volumePath, const char* path, const File& file = File().born(100))
    {
        // The argument is const and may be shared, so the number is set on a copy. The same 7 goes
        // into the key below; a case reaches the file when its recorded number is 7 and its volume
        // is mounted at this path.
        add(path, File(file).number(7));
        byNumber.insert(QString::fromUtf8(volumePath) + QStringLiteral("|7"), QString::fromUtf8(path));
    }

    FileStateCheck::Disk disk()
    {
        // The functions hold a pointer to this object, so it must outlive the Disk made here, and
        // files added later are still seen.
        FileStateCheck::Disk d;
        d.lstat = [this](const QString& path, quint64* inode) {
            ++lstats;
            const auto found = files.constFind(path);
            // ENOENT is returned, not set in errno: the seam's lstat gives 0 or the error itself.
            if (found == files.constEnd())
                return ENOENT;
            if (found->error == 0 && inode)
                *inode = found->inode;
            return found->error;
        };
        d.volumeUUID = [this](const QString& path) -> std::optional<QString> {
            const auto found = files.constFind(path);
            if (found == files.constEnd() || found->uuid.isEmpty())
                return std::nullopt;
            return found->uuid;
        };
        d.deviceText = [this](const QString& path) -> std::optional<QString> {
            const auto found = files.constFind(path);
            if (found == files.constEnd())
                return std::nullopt;
            return found->device;
        };
        // A path that was not added yields a default File, so its type reads as ext4, while its
        // stamp and origin below read as unknown.
        d.fsType = [this](const QString& path) { return files.value(path).fsType; };
        d.stamp = [this](const QString& path) { return files.value(path).stamp; };
        d.pathFromFileNumber = [this](const QString& volume, quint64 number) -> FileNumberIndex::Answer {
            const QString key = volume + QLatin1Char('|') + QString::number(number);
            // Searching is asked before the found paths: while a walk has not answered, the result
            // is neither a path nor "nothing has this number".
            if (searching.contains(key))
                return FileNumberIndex::Answer::stillSearching();
            const QString found = byNumber.value(key);
            if (found.isEmpty())
                return {};
            return std::optional<QString>(found);
        };
        d.origin = [this](const QString& path) { return files.value(path).origin; };
        d.knownUnreachable = [this](const QString& path) {
            // Reduces the file's path to its drive, so /media/u/Archive/a.jpg matches the entry
            // /media/u/Archive. A path on no drive, such as one under /home, is not known to be
            // unreachable.
            const auto root = FileStateCheck::volumesRoot(path);
            return root && unreachable.contains(*root);
        };
        d.noteError = [this](const QString& path, int error) { notedErrors.append({ path, error }); };
        d.emptyFolder = [this](const QString& path) {
            // A folder counts as empty only if it was added itself; one that is not there is not
            // empty.
            if (!files.contains(path))
                return false;
            for (auto it = files.cbegin(); it != files.cend(); ++it)
                if (it.key().startsWith(path + QLatin1Char('/')))
                    return false;
            return true;
        };
        return d;
    }
};

VolumeTable::Volume volume(
    const char* uuid, const char* path, const char* fsType = "ext4", bool reachable = true)
{
    // The name is the last part of the mount point, Photos for /media/u/Photos; for "/" it is
    // empty. The device text is left out, so cases recorded by device that need a match in the
    // table spell out the Volume themselves.
    return { QString::fromUtf8(uuid), QString::fromUtf8(path), QString::fromUtf8(path).section('/', -1),
        QString::fromUtf8(fsType), reachable };
}

// One row of the decision table. The fields after the expected state have defaults, so rows give
// them in order up to the last one they need: following, extensions, stamp, origin.
struct Case {
    const char* name;
    std::function<void(FakeDisk&)> setup;
    // Null stands for the composed path of the normalization case, which the loop fills in.
    const char* path;
    std::optional<QString> uuid;
    // Must be set whenever uuid is set, since the loop reads it without a check to build the
    // identity.
    std::optional<quint64> fileID;
    QList<VolumeTable::Volume> volumes;
    FileState expected;
    bool following = true;
    QSet<QString> extensions = {};
    std::optional<FileStamp> stamp = std::nullopt;
    std::optional<FileOrigin> origin = std::nullopt;
};

const QString photos = QStringLiteral("/media/u/Photos");
const std::optional<QString> U = QStringLiteral("U");
const std::optional<FileOrigin> born100 = FileOrigin { FileOrigin::Kind::birth, 100 };

TEST(FileStateClassifyTest, DecisionTable)
{
    // A time of 1000.0 seconds and a second value of 10. The rows vary one of the two at a time to
    // show which difference counts as a change.
    const FileStamp recorded { 1000.0, 10 };
    // The same name in two spellings: one character U+00E9, or a plain e followed by U+0301. They
    // are different keys in the fake disk, as they are different names to a file system that
    // compares bytes.
    const QString nfc = QStringLiteral("/home/u/Caf\u00e9.jpg");
    const QString nfd = nfc.normalized(QString::NormalizationForm_D);
    const Case cases[] = {
        // The drive first.
        { "drive known not to answer",
            [](FakeDisk& d) { d.unreachable << QStringLiteral("/media/u/Archive"); },
            "/media/u/Archive/a.jpg", U, 1, {}, FileState::offline("Archive") },
        { "mount point of a share that does not answer", [](FakeDisk& d) { d.add("/mnt/nas/a.jpg"); },
            "/mnt/nas/a.jpg", U, 1, { volume("N", "/mnt/nas", "cifs", false) }, FileState::offline("nas") },
        // The path answers.
        { "no recorded volume, no stamp", [](FakeDisk& d) { d.add("/home/u/a.jpg"); }, "/home/u/a.jpg",
            std::nullopt, std::nullopt, {}, FileState::present() },
        { "no recorded volume, stamp differs",
            [](FakeDisk& d) {
                // The time agrees and only the second value differs, 11 against 10. That is enough
                // for a change, and no identity is needed for this test.
                d.add("/home/u/a.jpg", File().stamped(FileStamp { 1000.0, 11 }));
            },
            "/home/u/a.jpg", std::nullopt, std::nullopt, {}, FileState::changed(), true, {}, recorded },
        { "no volume for the file now", [](FakeDisk& d) { d.add("/home/u/a.jpg", File().on("")); },
            "/home/u/a.jpg", U, 1, {}, FileState::present() },
        { "same volume, same number, stamp 0.9 s later",
            [](FakeDisk& d) {
                // 0.9 s off is let pass and 1.2 s in the next row is not, so the tolerance lies
                // between the two.
                d.add("/home/u/a.jpg", File().stamped(FileStamp { 1000.9, 10 }));
            },
            "/home/u/a.jpg", U, 1, {}, FileState::present(), true, {}, recorded },
        { "same volume, stamp 1.2 s later",
            [](FakeDisk& d) {
                d.add("/home/u/a.jpg", File().stamped(FileStamp { 1001.2, 10 }));
            },
            "/home/u/a.jpg", U, 1, {}, FileState::changed(), true, {}, recorded },
        { "an hour later on exFAT",
            [](FakeDisk& d) {
                // 4600 - 1000 is 3600 s, exactly one hour. File systems of the FAT family can show
                // such a shift after a clock or time zone change without any edit, so it is no
                // change here.
                d.add("/media/u/Stick/a.jpg", File().type("exfat").stamped(FileStamp { 4600.0, 10 }));
            },
            "/media/u/Stick/a.jpg", U, 1, { volume("U", "/media/u/Stick", "exfat") }, FileState::present(),
            true, {}, recorded },
        { "an hour later on ext4",
            [](FakeDisk& d) {
                // The same 3600 s on ext4, where a whole hour gets no such allowance.
                d.add("/home/u/a.jpg", File().stamped(FileStamp { 4600.0, 10 }));
            },
            "/home/u/a.jpg", U, 1, {}, FileState::changed(), true, {}, recorded },
        { "same volume, another number", [](FakeDisk& d) { d.add("/home/u/a.jpg", File().number(2)); },
            "/home/u/a.jpg", U, 1, {}, FileState::replaced() },
        // A new file under the old name given the freed number.
        { "same volume, same number, born later",
            [recorded](FakeDisk& d) { d.add("/home/u/a.jpg", File().born(200).stamped(recorded)); },
            "/home/u/a.jpg", U, 1, {}, FileState::replaced(), true, {}, recorded, born100 },
        { "same number, born later, on exFAT",
            [](FakeDisk& d) { d.add("/media/u/Stick/a.jpg", File().type("exfat").born(200)); },
            "/media/u/Stick/a.jpg", U, 1, { volume("U", "/media/u/Stick", "exfat") }, FileState::replaced(),
            true, {}, std::nullopt, born100 },
        { "same number, same birth, stamp differs",
            [](FakeDisk& d) {
                // The number and the birth both agree, so the file is the catalogued one, and the
                // stamp is left to decide: 3600 s off is a change, not a replacement.
                d.add("/home/u/a.jpg", File().born(100).stamped(FileStamp { 4600.0, 10 }));
            },
            "/home/u/a.jpg", U, 1, {}, FileState::changed(), true, {}, recorded, born100 },
        { "same number, a generation where a birth was recorded",
            [](FakeDisk& d) {
                // A generation of 5 and a birth of 100 are different kinds and cannot be compared,
                // so the differing values do not make the file a replaced one. The field is set
                // directly because the setter makes births only.
                File file;
                file.origin = FileOrigin { FileOrigin::Kind::generation, 5 };
                d.add("/home/u/a.jpg", file);
            },
            "/home/u/a.jpg", U, 1, {}, FileState::present(), true, {}, std::nullopt, born100 },
        { "same number, no origin recorded", [](FakeDisk& d) { d.add("/home/u/a.jpg", File().born(200)); },
            "/home/u/a.jpg", U, 1, {}, FileState::present() },
        { "same number, no origin now", [](FakeDisk& d) { d.add("/home/u/a.jpg"); }, "/home/u/a.jpg", U, 1,
            {}, FileState::present(), true, {}, std::nullopt, born100 },
        // Recorded where no UUID could be read: the device number's text.
        { "recorded by device, the same file on that device now",
            [](FakeDisk& d) { d.add("/media/u/Card/a.jpg", File().born(100)); }, "/media/u/Card/a.jpg",
            std::optional<QString>("dev-8-1"), 1, { volume("U", "/media/u/Card") }, FileState::present(),
            true, {}, std::nullopt, born100 },
        { "recorded by device, a new file on that device now",
            [](FakeDisk& d) { d.add("/media/u/Card/a.jpg", File().born(200)); }, "/media/u/Card/a.jpg",
            std::optional<QString>("dev-8-1"), 1, { volume("U", "/media/u/Card") }, FileState::replaced(),
            true, {}, std::nullopt, born100 },
        { "recorded by device, on another device now, the recorded one not mounted",
            [](FakeDisk& d) { d.add("/media/u/Card/a.jpg", File().onDevice("dev-8-17")); },
            "/media/u/Card/a.jpg", std::optional<QString>("dev-8-1"), 1, { volume("U", "/media/u/Card") },
            FileState::offline("Card"), true, {}, std::nullopt, born100 },
        { "recorded by device, gone, the device mounted elsewhere",
            [](FakeDisk& d) { d.add("/media/u/Card1/a.jpg"); }, "/media/u/Card/a.jpg",
            std::optional<QString>("dev-8-1"), 1,
            { VolumeTable::Volume { U, "/media/u/Card1", "Card1", "vfat", true, "dev-8-1" } },
            FileState::rebased("/media/u/Card1/a.jpg") },
        { "another number on exFAT goes to the stamp test",
            [](FakeDisk& d) { d.add("/media/u/Stick/a.jpg", File().number(2).type("exfat")); },
            "/media/u/Stick/a.jpg", U, 1, { volume("U", "/media/u/Stick", "exfat") }, FileState::present() },
        { "refused lstat counts as there",
            [](FakeDisk& d) { d.add("/home/u/a.jpg", File().failing(EACCES)); }, "/home/u/a.jpg", U, 1, {},
            FileState::present() },
        { "another drive under the same name, recorded one remounted elsewhere",
            [](FakeDisk& d) {
                // The path answers, but from volume OTHER. The recorded volume U is looked up in
                // the table, found at Photos1, and the rest of the path, /2020/a.jpg, is tried
                // there.
                d.add("/media/u/Photos/2020/a.jpg", File().on("OTHER"));
                d.add("/media/u/Photos1/2020/a.jpg");
            },
            "/media/u/Photos/2020/a.jpg", U, 1,
            { volume("OTHER", "/media/u/Photos"), volume("U", "/media/u/Photos1") },
            FileState::rebased("/media/u/Photos1/2020/a.jpg") },
        { "another drive under the same name, recorded one not mounted",
            [](FakeDisk& d) { d.add("/media/u/Photos/a.jpg", File().on("OTHER")); }, "/media/u/Photos/a.jpg",
            U, 1, { volume("OTHER", "/media/u/Photos") }, FileState::offline("Photos") },
        { "start-up disk path on another volume, recorded one not mounted",
            [](FakeDisk& d) { d.add("/home/u/a.jpg", File().on("OTHER")); }, "/home/u/a.jpg", U, 1, {},
            FileState::present() },
        { "other volume, followed by number",
            [](FakeDisk& d) {
                // U is mounted at Photos1 but has no a.jpg at its top, so putting the path on the
                // new mount point fails and the number is asked next.
                d.add("/media/u/Photos/a.jpg", File().on("OTHER"));
                d.numbered("/media/u/Photos1", "/media/u/Photos1/new/a.jpg");
            },
            "/media/u/Photos/a.jpg", U, 7,
            { volume("OTHER", "/media/u/Photos"), volume("U", "/media/u/Photos1") },
            FileState::moved("/media/u/Photos1/new/a.jpg"), true, {}, std::nullopt, born100 },
        { "other volume, another file given the number",
            [](FakeDisk& d) {
                d.add("/media/u/Photos/a.jpg", File().on("OTHER"));
                // The number leads to a file born at 200 where 100 was recorded, so it is a
                // different file. The state is missing and not offline, because U itself is
                // mounted.
                d.numbered("/media/u/Photos1", "/media/u/Photos1/new/c.jpg", File().born(200));
            },
            "/media/u/Photos/a.jpg", U, 7,
            { volume("OTHER", "/media/u/Photos"), volume("U", "/media/u/Photos1") }, FileState::missing(),
            true, {}, std::nullopt, born100 },
        { "other volume, its number still searched for",
            [](FakeDisk& d) {
                d.add("/media/u/Photos/a.jpg", File().on("OTHER"));
                // With the walk of U unfinished, the file can be called neither moved nor missing
                // yet. The key uses the mount point where U is now, not the one in the recorded
                // path.
                d.searching << QStringLiteral("/media/u/Photos1|7");
            },
            "/media/u/Photos/a.jpg", U, 7,
            { volume("OTHER", "/media/u/Photos"), volume("U", "/media/u/Photos1") }, FileState::searching() },
        { "other volume, nothing by number",
            [](FakeDisk& d) { d.add("/media/u/Photos/a.jpg", File().on("OTHER")); }, "/media/u/Photos/a.jpg",
            U, 7, { volume("OTHER", "/media/u/Photos"), volume("U", "/media/u/Photos1") },
            FileState::missing() },
        // The path does not answer.
        { "drive error on a removable drive",
            [](FakeDisk& d) { d.add("/media/u/Photos/a.jpg", File().failing(EIO)); }, "/media/u/Photos/a.jpg",
            U, 1, { volume("U", "/media/u/Photos") }, FileState::offline("Photos") },
        { "only the other normalization exists", [nfd](FakeDisk& d) { d.add(nfd); }, nullptr, U, 1, {},
            FileState::rebased(nfd) },
        { "an old cloud placeholder beside it", [](FakeDisk& d) { d.add("/home/u/.photo.jpg.icloud"); },
            "/home/u/photo.jpg", U, 1, { volume("U", "/") }, FileState::cloudOnly() },
        // The start-up disk is connected: the drive is named by where it was
        // mounted, else by its identity.
        { "recorded volume not mounted", [](FakeDisk&) {}, "/home/u/a.jpg", U, 1, {},
            FileState::offline("U") },
        { "recorded volume not mounted, its mount point left empty",
            [](FakeDisk& d) {
                // Going up from /srv/Photos/2020/May, the nearest folder that exists is
                // /srv/Photos. It is empty, so it is taken for the mount point left behind, and
                // its name is used for the drive.
                d.add("/srv");
                d.add("/srv/Photos");
            },
            "/srv/Photos/2020/May/a.jpg", U, 1, {}, FileState::offline("Photos") },
        { "recorded volume not mounted, the nearest folder there not empty",
            [](FakeDisk& d) {
                // The nearest folder holds b.jpg, so it is an ordinary folder and not a left mount
                // point. The drive can then only be named by its recorded identity, U.
                d.add("/home/u/Pictures");
                d.add("/home/u/Pictures/b.jpg");
            },
            "/home/u/Pictures/a.jpg", U, 1, {}, FileState::offline("U") },
        { "recorded volume mounted elsewhere", [](FakeDisk& d) { d.add("/media/u/Photos 1/2020/a.jpg"); },
            "/media/u/Photos/2020/a.jpg", U, 1, { volume("U", "/media/u/Photos 1") },
            FileState::rebased("/media/u/Photos 1/2020/a.jpg") },
        { "rebased, in the other normalization",
            [](FakeDisk& d) { d.add(QStringLiteral("/media/u/Photos 1/Cafe\u0301.jpg")); },
            "/media/u/Photos/Caf\u00e9.jpg", U, 1, { volume("U", "/media/u/Photos 1") },
            FileState::rebased(QStringLiteral("/media/u/Photos 1/Cafe\u0301.jpg")) },
        { "found by number in a drive's Trash",
            [](FakeDisk& d) { d.numbered("/media/u/Photos", "/media/u/Photos/.Trash-1000/files/a.jpg"); },
            "/media/u/Photos/a.jpg", U, 7, { volume("U", "/media/u/Photos") },
            FileState::inTrash("/media/u/Photos/.Trash-1000/files/a.jpg"), true, {}, std::nullopt, born100 },
        { "found by number, kind taken",
            [](FakeDisk& d) { d.numbered("/media/u/Photos", "/media/u/Photos/2021/a.JPG"); },
            "/media/u/Photos/a.jpg", U, 7, { volume("U", "/media/u/Photos") },
            FileState::moved("/media/u/Photos/2021/a.JPG"), true, { "jpg" }, std::nullopt, born100 },
        { "found by number, kind not taken",
            [](FakeDisk& d) { d.numbered("/media/u/Photos", "/media/u/Photos/2021/a.txt"); },
            "/media/u/Photos/a.jpg", U, 7, { volume("U", "/media/u/Photos") }, FileState::missing(), true,
            { "jpg" }, std::nullopt, born100 },
        // A file found by the number must be the catalogued one, not a new
        // file given the freed number.
        { "found by number, another origin, the recorded stamp",
            [recorded](FakeDisk& d) {
                // The stamp agrees but the birth does not. When both origins are known they
                // decide, and an equal stamp does not rescue the match.
                d.numbered("/media/u/Photos", "/media/u/Photos/c.jpg", File().born(200).stamped(recorded));
            },
            "/media/u/Photos/a.jpg", U, 7, { volume("U", "/media/u/Photos") }, FileState::missing(), true, {},
            recorded, born100 },
        { "found by number in a Trash, another origin",
            [](FakeDisk& d) {
                // The Trash is no exception: the origin is compared before the place is looked at,
                // or a stranger's deletion would be shown as the catalogued file's.
                d.numbered("/media/u/Photos", "/media/u/Photos/.Trash-1000/files/c.jpg", File().born(200));
            },
            "/media/u/Photos/a.jpg", U, 7, { volume("U", "/media/u/Photos") }, FileState::missing(), true, {},
            std::nullopt, born100 },
        { "found by number, no origin recorded, the recorded stamp",
            [recorded](FakeDisk& d) {
                // No origin was recorded, so the birth of 200 has nothing to be held against and
                // the equal stamp is proof enough. With neither recorded, as two rows below, the
                // number alone is not followed.
                d.numbered(
                    "/media/u/Photos", "/media/u/Photos/2021/a.jpg", File().born(200).stamped(recorded));
            },
            "/media/u/Photos/a.jpg", U, 7, { volume("U", "/media/u/Photos") },
            FileState::moved("/media/u/Photos/2021/a.jpg"), true, {}, recorded },
        { "found by number, no origin recorded, another stamp",
            [](FakeDisk& d) {
                // Without a recorded origin the stamp decides, and 11 against 10 refuses the file.
                d.numbered("/media/u/Photos", "/media/u/Photos/c.jpg",
                    File().born(200).stamped(FileStamp { 1000.0, 11 }));
            },
            "/media/u/Photos/a.jpg", U, 7, { volume("U", "/media/u/Photos") }, FileState::missing(), true, {},
            recorded },
        { "found by number, no origin and no stamp recorded",
            [](FakeDisk& d) { d.numbered("/media/u/Photos", "/media/u/Photos/c.jpg"); },
            "/media/u/Photos/a.jpg", U, 7, { volume("U", "/media/u/Photos") }, FileState::missing() },
        { "not following", [](FakeDisk& d) { d.numbered("/media/u/Photos", "/media/u/Photos/2021/a.jpg"); },
            "/media/u/Photos/a.jpg", U, 7, { volume("U", "/media/u/Photos") }, FileState::missing(), false,
            {}, std::nullopt, born100 },
        { "gone, its number still searched for",
            [](FakeDisk& d) { d.searching << QStringLiteral("/media/u/Photos|7"); }, "/media/u/Photos/a.jpg",
            U, 7, { volume("U", "/media/u/Photos") }, FileState::searching() },
        { "numbers not stable on the drive",
            [](FakeDisk& d) {
                // The number and the birth would both match, yet vfat is not among the file
                // systems with stable numbers, so the number is not asked about or not believed.
                d.numbered("/media/u/Stick", "/media/u/Stick/2021/a.jpg", File().born(100).type("vfat"));
            },
            "/media/u/Stick/a.jpg", U, 7, { volume("U", "/media/u/Stick", "vfat") }, FileState::missing(),
            true, {}, std::nullopt, born100 },
        { "no identity, start-up disk", [](FakeDisk&) {}, "/home/u/a.jpg", std::nullopt, std::nullopt, {},
            FileState::missing() },
        { "no identity, drive mounted", [](FakeDisk&) {}, "/media/u/Old/a.jpg", std::nullopt, std::nullopt,
            { volume("X", "/media/u/Old") }, FileState::missing() },
        { "no identity, drive not mounted", [](FakeDisk&) {}, "/media/u/Old/a.jpg", std::nullopt,
            std::nullopt, {}, FileState::offline("Old") },
    };
    for (const Case& c : cases) {
        // A new disk for each row, so files, searches and noted errors of one case cannot leak
        // into the next.
        FakeDisk fake;
        c.setup(fake);
        const QString path = c.path ? QString::fromUtf8(c.path) : nfc;
        // Inside the loop this name means the identity and hides the stamp of the same name above;
        // the stamp comes from the row.
        const std::optional<FileIdentity> recorded
            = c.uuid ? std::optional(FileIdentity { *c.uuid, *c.fileID, c.origin }) : std::nullopt;
        const FileState state = FileStateCheck::classify(
            path, recorded, VolumeTable { c.volumes }, c.following, c.extensions, c.stamp, fake.disk());
        EXPECT_EQ(state, c.expected) << c.name << ": got kind " << int(state.kind) << " "
                                     << state.payload.toStdString();
    }
}

// A catalog of a drive that is not there: in a check, each of its folders is
// looked at once however many files it held, no file of a folder that is not
// there is asked for, and each file keeps its own drive's name.
TEST(FileStateClassifyTest, TheFoldersOfADriveThatIsNotMountedAreLookedAtOnceInACheck)
{
    FakeDisk fake;
    fake.add(QStringLiteral("/srv"));
    fake.add(QStringLiteral("/srv/Photos"));
    fake.add(QStringLiteral("/home/u/Pictures"));
    fake.add(QStringLiteral("/home/u/Pictures/kept.jpg"));
    FileStateCheck::Disk disk = fake.disk();
    QStringList looked;
    // The capture copies the old function before the assignment replaces it, so the wrapper calls
    // the original and not itself. The lstat wrapper below works the same way.
    disk.emptyFolder = [&looked, empty = disk.emptyFolder](const QString& path) {
        looked << path;
        return empty(path);
    };
    QStringList asked;
    disk.lstat = [&asked, lstat = disk.lstat](const QString& path, quint64* inode) {
        asked << path;
        return lstat(path, inode);
    };
    struct Where {
        const char* folder;
        const char* volume;
        const char* name;
    };
    const Where wheres[] = {
        { "/srv/Photos/2020/May", "U", "Photos" },
        { "/srv/Photos/2020/June", "U", "Photos" },
        { "/home/u/Pictures", "U", "U" },
        // Another drive's files in the same folder: its own name.
        { "/home/u/Pictures", "V", "V" },
    };
    // Shared by all 120 calls below, as in a single check: this is what remembers the folders that
    // were already looked at.
    CheckedFolders folders;
    for (const Where& where : wheres)
        for (int i = 0; i < 30; ++i) {
            const QString path = QStringLiteral("%1/IMG_%2.JPG").arg(QString::fromUtf8(where.folder)).arg(i);
            // The volume table passed below is empty, so neither U nor V is mounted and each file
            // comes out offline under its drive's name.
            const FileIdentity recorded { QString::fromUtf8(where.volume), quint64(i + 1) };
            EXPECT_EQ(FileStateCheck::classify(path, recorded, {}, true, {}, std::nullopt, disk, &folders),
                FileState::offline(QString::fromUtf8(where.name)))
                << path.toStdString() << " of " << where.volume;
        }
    // Three looks for 120 files. May and June each lead up to /srv/Photos once; Pictures is looked
    // at once for U, and the files of V reuse that answer while keeping their own name.
    EXPECT_EQ(looked, QStringList({ "/srv/Photos", "/srv/Photos", "/home/u/Pictures" }));
    // The slash at the end of the filter leaves out the folder itself, which is asked for and
    // counted below.
    EXPECT_EQ(asked.filter(QStringLiteral("/srv/Photos/2020/May/")), QStringList());
    EXPECT_EQ(asked.filter(QStringLiteral("/srv/Photos/2020/June/")), QStringList());
    EXPECT_EQ(asked.count(QStringLiteral("/srv/Photos/2020/May")), 2) << "once there, once for the drive";
    // Files of a folder that is there are each asked for, and beside each its cloud placeholder.
    EXPECT_EQ(asked.filter(QStringLiteral("/home/u/Pictures/")).size(), 2 * 60);
}

TEST(FileStateClassifyTest, AKnownDeadDriveCostsNoCallAndADriveErrorIsNoted)
{
    FakeDisk fake;
    fake.unreachable << QStringLiteral("/media/u/Archive");
    const FileIdentity recorded { *U, 1 };
    EXPECT_EQ(FileStateCheck::classify(QStringLiteral("/media/u/Archive/a.jpg"), recorded, {}, true, {},
                  std::nullopt, fake.disk()),
        FileState::offline("Archive"));
    // The drive is reduced to /media/u/Archive and answered from the known list, before any call
    // that could hang on it.
    EXPECT_EQ(fake.lstats, 0);

    fake.add(QStringLiteral("/media/u/Photos/a.jpg"), File().failing(ENOTCONN));
    FileStateCheck::classify(
        QStringLiteral("/media/u/Photos/a.jpg"), recorded, {}, true, {}, std::nullopt, fake.disk());
    // Stops here if the count is wrong, since the next line reads the first entry.
    ASSERT_EQ(fake.notedErrors.size(), 1);
    EXPECT_EQ(fake.notedErrors[0].second, ENOTCONN);

    // Not found is no drive error.
    fake.notedErrors.clear();
    // The volume has to be in the table: with no identity recorded and the drive not mounted, the
    // answer would be offline and not missing.
    EXPECT_EQ(FileStateCheck::classify(QStringLiteral("/media/u/Photos/b.jpg"), std::nullopt,
                  VolumeTable { { volume("U", "/media/u/Photos") } }, true, {}, std::nullopt, fake.disk()),
        FileState::missing());
    EXPECT_TRUE(fake.notedErrors.isEmpty());
}

TEST(FileStateClassifyTest, RebaseAndNormalization)
{
    EXPECT_EQ(FileStateCheck::rebase(
                  QStringLiteral("/media/u/Photos/2020/a.jpg"), QStringLiteral("/media/u/Photos 1")),
        "/media/u/Photos 1/2020/a.jpg");
    // A mount point of "/" must not give a doubled slash in front of 2020.
    EXPECT_EQ(FileStateCheck::rebase(QStringLiteral("/media/u/Photos/2020/a.jpg"), QStringLiteral("/")),
        "/2020/a.jpg");
    // This path lies on no drive under /media or /mnt, so there is no root to cut off and the
    // whole of it is put below the new mount point.
    EXPECT_EQ(
        FileStateCheck::rebase(QStringLiteral("/home/me/a.jpg"), photos), "/media/u/Photos/home/me/a.jpg");
    EXPECT_EQ(
        FileStateCheck::rebase(QStringLiteral("/media/u/Photos/a.jpg"), photos), "/media/u/Photos/a.jpg");

    const QString composed = QStringLiteral("/a/Caf\u00e9");
    const QString decomposed = QStringLiteral("/a/Cafe\u0301");
    EXPECT_EQ(FileStateCheck::otherNormalization(composed), decomposed);
    EXPECT_EQ(FileStateCheck::otherNormalization(decomposed), composed);
    // Plain ASCII is the same in both forms, so there is no second name to try.
    EXPECT_EQ(FileStateCheck::otherNormalization(QStringLiteral("/a/plain.jpg")), std::nullopt);

    // Both layouts on a drive count, .Trash-1000 and .Trash/1000. The folder name has to match as
    // a whole with its dot; "Trash talk" is an ordinary folder.
    EXPECT_TRUE(FileStateCheck::isInTrash(QStringLiteral("/media/u/Photos/.Trash-1000/files/a.jpg")));
    EXPECT_TRUE(FileStateCheck::isInTrash(QStringLiteral("/media/u/Photos/.Trash/1000/files/a.jpg")));
    EXPECT_FALSE(FileStateCheck::isInTrash(QStringLiteral("/media/u/Photos/Trash talk/a.jpg")));
}

TEST(FileStateClassifyTest, StatesCompareTheirPayloadsAsText)
{
    EXPECT_EQ(FileState::offline("Backup"), FileState::offline("Backup"));
    EXPECT_NE(FileState::offline("Backup"), FileState::offline("Archive"));
    // The payload is the same, so the kind alone must tell them apart.
    EXPECT_NE(FileState::moved("/a"), FileState::rebased("/a"));
    // The two spellings of the name are different strings but the same text, so a path reported in
    // the other normalization is not taken for a new state.
    EXPECT_EQ(
        FileState::moved(QStringLiteral("/Caf\u00e9")), FileState::moved(QStringLiteral("/Cafe\u0301")));
    EXPECT_EQ(FileState::present(), FileState::present());
}

// The same rules over this machine's own drive, as a check pass takes them.
TEST(FileStateClassifyTest, AFileOnTheLocalDrive)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("a.jpg"), "first"));
    const QString path = folder.file(QStringLiteral("a.jpg"));
    const std::optional<FileIdentity> identity = FileIdentity::of(path);
    ASSERT_TRUE(identity);
    std::optional<FileStamp> stamp = FileStamp::of(path);
    ASSERT_TRUE(stamp);
    const VolumeTable volumes = VolumeTable::current();
    // Without its volume in the table the file would come out as offline, and the checks below
    // would say nothing about the file.
    ASSERT_TRUE(volumes.mount(identity->volumeID)) << identity->volumeID.toStdString();
    // Takes the stamp by reference, so the change made to it below is seen. The identity stays
    // that of the first file throughout. With no disk passed, the real one is asked.
    const auto check = [&] {
        return FileStateCheck::classify(path, identity, volumes, true, { QStringLiteral("jpg") }, stamp);
    };
    EXPECT_EQ(check(), FileState::present());

    // Ten seconds is well over the tolerance and is no whole hour, so it counts on whichever file
    // system the folder is on.
    stamp->modified -= 10; // as if recorded before a change by another application
    EXPECT_EQ(check(), FileState::changed());

    // Another file saved in its place has another number.
    ASSERT_TRUE(folder.write(QStringLiteral("b.jpg"), "second"));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(folder.file(QStringLiteral("b.jpg")), path));
    const bool stable = FileStateCheck::stableFileSystems().contains(FileStateCheck::fsType(path));
    // Where numbers are not stable the new number is not held against the file, and the stamp,
    // still ten seconds off, makes it a change.
    EXPECT_EQ(check(), stable ? FileState::replaced() : FileState::changed());

    ASSERT_TRUE(QFile::remove(path));
    // Numbers are not followed on such a file system, so no walk is waited for and the answer is
    // final at once.
    if (!stable) {
        EXPECT_EQ(check(), FileState::missing());
        return;
    }
    // Gone for good: missing once a walk of the drive has not met its number,
    // asked again on each news of the walk as a check run does.
    FileState state = check();
    EXPECT_EQ(state, FileState::searching());
    while (state == FileState::searching()) {
        // Held by the callback as well, so the flag is still there if the wait fails and the test
        // returns before the walk has ended. It is atomic because the callback may run on another
        // thread.
        const auto walked = std::make_shared<std::atomic<bool>>(false);
        FileNumberIndex::shared().whenWalked([walked] { *walked = true; });
        // A walk of this machine's whole drive: its time grows with the files on it.
        ASSERT_TRUE(test::waitUntil([&] { return walked->load(); }, std::chrono::minutes(5)));
        // One walk may not settle the question, so the loop asks again and waits for another as
        // long as the answer is searching.
        state = check();
    }
    EXPECT_EQ(state, FileState::missing());
}

// The check's follow on ext4, which gives a deleted file's number to the next
// new file at once: the new file is not followed, a renamed or moved one is,
// whether its identity has an origin or was stored without one.
TEST(FileStateClassifyTest, ANumberGivenToANewFileIsNotFollowedWhileARenameOrAMoveIs)
{
    const test::Ext4Folder folder;
    // The number's reuse is a habit of ext4, so the test is skipped where no such folder can be
    // had.
    if (!folder.unavailable().isEmpty())
        GTEST_SKIP() << folder.unavailable().toStdString();
    // A scan notes where it found each number; the check asks by number.
    const auto note = [](const QString& path) {
        // Reads the entry itself and does not follow a link. The assertion below leaves only this
        // lambda when it fails, not the test.
        struct stat info { };
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
        FileNumberIndex::shared().note(path, quint64(info.st_dev), quint64(info.st_ino));
    };
    // Drops the origin, which gives the identity as it was stored without one; the follow then has
    // only the stamp to go by.
    const auto stored = [](const FileIdentity& identity) {
        return FileIdentity { identity.volumeID, identity.fileID };
    };
    const QSet<QString> jpg { QStringLiteral("jpg") };
    const VolumeTable volumes = VolumeTable::current();

    const QString catalogued = folder.file(QStringLiteral("a.jpg"));
    const auto reused = test::reuseNumber(catalogued, folder.file(QStringLiteral("c.jpg")));
    ASSERT_TRUE(reused) << "the number was never given again";
    ASSERT_TRUE(volumes.mount(reused->identity.volumeID));
    note(reused->newPath);
    // Makes sure that the number really leads to the new file. Otherwise "missing" below could
    // just mean that nothing was found, and the refusal would go untested.
    ASSERT_EQ(FileStateCheck::pathFromFileNumber(
                  volumes.mount(reused->identity.volumeID)->path, reused->identity.fileID)
                  .path,
        reused->newPath);
    EXPECT_EQ(FileStateCheck::classify(catalogued, reused->identity, volumes, true, jpg, reused->stamp),
        FileState::missing());
    // Without the origin, the new file is turned away by its stamp.
    EXPECT_EQ(
        FileStateCheck::classify(catalogued, stored(reused->identity), volumes, true, jpg, reused->stamp),
        FileState::missing());

    // The rename does not create folders, so the target of the second round has to exist
    // beforehand.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("sub")));
    for (const char* to : { "b.jpg", "sub/b.jpg" }) {
        const QString from = folder.file(QStringLiteral("moving.jpg"));
        // The temporary closes the file at the end of the statement, which leaves an empty file
        // behind.
        ASSERT_TRUE(QFile(from).open(QIODevice::WriteOnly));
        // Identity and stamp are read before the rename, as a catalog would hold them. A rename
        // within one file system keeps the number, and both targets lie below the same folder.
        const std::optional<FileIdentity> identity = FileIdentity::of(from);
        const std::optional<FileStamp> stamp = FileStamp::of(from);
        ASSERT_TRUE(identity && stamp);
        const QString moved = folder.file(QString::fromUtf8(to));
        ASSERT_TRUE(QFile::rename(from, moved));
        // The index has to learn the new path first, or the check would find the number unanswered
        // and report searching.
        note(moved);
        EXPECT_EQ(
            FileStateCheck::classify(from, identity, volumes, true, jpg, stamp), FileState::moved(moved))
            << to;
        EXPECT_EQ(FileStateCheck::classify(from, stored(*identity), volumes, true, jpg, stamp),
            FileState::moved(moved))
            << to;
        ASSERT_TRUE(QFile::remove(moved));
    }
}

} // namespace
} // namespace vt
