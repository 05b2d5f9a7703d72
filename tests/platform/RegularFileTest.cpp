/*
 * Checks that opening and reading by path accepts regular files and refuses pipes, sockets,
 * folders and devices without waiting on them. The tests build their files in the fixture's
 * temporary folder. Those with a pipe in the way keep a watchdog beside the calls and expect at
 * the end that it has not fired. Failures are compared as errno values, with 0 for success. The
 * last test gives a pipe to the higher-level readers, which must come back at once too.
 */
#include "platform/RegularFile.h"

#include "platform/AudioTags.h"
#include "platform/EmbeddedPreview.h"
#include "platform/GifContainer.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "platform/MovieFrames.h"
#include "platform/MovieInfo.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vt {
namespace {

// GoogleTest builds a new fixture object for each test, so names used in one test do not collide
// with those of another.
struct RegularFileTest : ::testing::Test {
    test::TempFolder folder;
    QString at(const char* name) const { return folder.file(QString::fromLatin1(name)); }
};

TEST_F(RegularFileTest, OpensOnlyRegularFilesAndNeverWaits)
{
    ASSERT_TRUE(folder.write("real.jpg", "bytes"));
    ASSERT_TRUE(test::makeFifo(at("pipe.jpg")));
    ASSERT_TRUE(test::makeSocket(at("socket.jpg")));
    ASSERT_TRUE(QDir().mkpath(at("inner.jpg")));
    ASSERT_TRUE(QFile::link(at("real.jpg"), at("link.jpg")));
    ASSERT_TRUE(QFile::link(at("pipe.jpg"), at("pipe-link.jpg")));
    // Making a device node usually needs privileges, so the result is kept instead of asserted,
    // and the "null.jpg" case is skipped when it failed.
    const bool device = test::makeNullDevice(at("null.jpg"));
    const test::FifoWatchdog watchdog({ at("pipe.jpg") });

    struct Case {
        const char* name;
        RegularFile::Links links;
        int error; // 0: opens
    };
    using Links = RegularFile::Links;
    // "link.jpg" comes twice: followed, it opens the real file; refused, it gives ELOOP, as
    // open(2) does for a link under O_NOFOLLOW. What exists but is not a regular file gives
    // EINVAL, while a missing name keeps its ENOENT.
    for (const Case& c : { Case { "real.jpg", Links::follow, 0 }, Case { "link.jpg", Links::follow, 0 },
             Case { "link.jpg", Links::refuse, ELOOP }, Case { "pipe.jpg", Links::follow, EINVAL },
             Case { "pipe-link.jpg", Links::follow, EINVAL }, Case { "socket.jpg", Links::follow, EINVAL },
             Case { "inner.jpg", Links::follow, EINVAL }, Case { "null.jpg", Links::follow, EINVAL },
             Case { "gone.jpg", Links::follow, ENOENT } }) {
        if (!device && QByteArray(c.name) == "null.jpg")
            continue;
        const RegularFile file = RegularFile::open(at(c.name), c.links);
        EXPECT_EQ(file.isOpen(), c.error == 0) << c.name;
        EXPECT_EQ(file.error(), c.error) << c.name;
        if (file) {
            // Callers must get a blocking descriptor, even if O_NONBLOCK was used to keep the open
            // itself from waiting on a pipe.
            EXPECT_EQ(::fcntl(file.descriptor(), F_GETFL) & O_NONBLOCK, 0) << c.name;
        }
    }
    for (const char* name : { "pipe.jpg", "pipe-link.jpg", "socket.jpg" })
        EXPECT_TRUE(RegularFile::isSpecial(at(name))) << name;
    // A folder and a missing name are not special although both fail to open, so a false answer
    // here does not mean that the file can be read.
    for (const char* name : { "real.jpg", "link.jpg", "inner.jpg", "gone.jpg" })
        EXPECT_FALSE(RegularFile::isSpecial(at(name))) << name;
    EXPECT_FALSE(watchdog.fired());
}

TEST_F(RegularFileTest, ReadsWithinItsLimit)
{
    ASSERT_TRUE(folder.write("small", "12345"));
    // The limit is inclusive: five bytes pass a limit of 5. With a limit of 4 the read fails with
    // EFBIG and does not give a shortened text.
    EXPECT_EQ(RegularFile::read(at("small"), 5), QByteArray("12345"));
    int error = 0;
    EXPECT_FALSE(RegularFile::read(at("small"), 4, &error));
    EXPECT_EQ(error, EFBIG);
    EXPECT_FALSE(RegularFile::read(at("missing"), 5, &error));
    EXPECT_EQ(error, ENOENT);

    // Both reads move the same file position: after "12" the whole read gives the remaining "345".
    // At the end of the file the result is an empty array.
    RegularFile file = RegularFile::open(at("small"));
    EXPECT_EQ(file.readUpTo(2), QByteArray("12"));
    EXPECT_EQ(file.readAll(5), QByteArray("345"));
    EXPECT_EQ(file.readUpTo(2), QByteArray());
}

// A whole read gives the file as it is when read, whether it is larger than
// any buffer, grew or shrank since it was opened.
TEST_F(RegularFileTest, AWholeReadGivesTheFileAsItIsWhenRead)
{
    // 1,048,579 bytes: the odd size makes a read in power-of-two blocks end with a partial one.
    QByteArray large((1 << 20) + 3, Qt::Uninitialized);
    // `i * 7` alone repeats after 256 bytes, which would hide a block dropped or read twice.
    // Adding `i / 251` shifts the pattern along the file.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 + i / 251);
    ASSERT_TRUE(folder.write("large", large));
    EXPECT_EQ(RegularFile::read(at("large"), large.size()), large);

    // Opened before the append, so a size noted at the open is four bytes short when the read
    // comes. The limit fits the grown file exactly.
    RegularFile grown = RegularFile::open(at("large"));
    QFile appending(at("large"));
    ASSERT_TRUE(appending.open(QIODevice::Append));
    appending.write("tail");
    appending.close();
    EXPECT_EQ(grown.readAll(large.size() + 4), large + "tail");
    // At the open the file has size + 4 bytes and fits the limit; at the read it has size + 9. The
    // limit must hold for what is read, not for the size found earlier.
    RegularFile overLimit = RegularFile::open(at("large"));
    ASSERT_TRUE(QFile::resize(at("large"), large.size() + 9));
    int error = 0;
    EXPECT_FALSE(overLimit.readAll(large.size() + 4, &error));
    EXPECT_EQ(error, EFBIG);

    // Here the file has size + 9 bytes at the open and 1000 at the read, which must end there
    // without filling up the rest.
    RegularFile shrunk = RegularFile::open(at("large"));
    ASSERT_TRUE(QFile::resize(at("large"), 1000));
    EXPECT_EQ(shrunk.readAll(large.size() + 9), large.left(1000));
}

TEST_F(RegularFileTest, AHandedOverNameStaysTheCheckedFileWhenTheNameIsSwapped)
{
    ASSERT_TRUE(folder.write("photo.jpg", "checked"));
    const RegularFile file = RegularFile::open(at("photo.jpg"));
    ASSERT_TRUE(file);
    // An unlinked file lives on while a descriptor is open on it, which `file` provides. The name
    // is then free for a pipe, so a reopening by the old name would meet the pipe and not the
    // bytes "checked".
    ASSERT_EQ(::unlink(QFile::encodeName(at("photo.jpg")).constData()), 0);
    ASSERT_TRUE(test::makeFifo(at("photo.jpg")));
    const test::FifoWatchdog watchdog({ at("photo.jpg") });
    QFile again(file.handOver());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("checked"));
    EXPECT_FALSE(watchdog.fired());
}

// Every reader of the platform layer that a user's file or the application's
// data reaches, given a pipe named like what it reads: each returns at once.
TEST_F(RegularFileTest, ThePlatformsReadersPassOverAPipeAtOnce)
{
    using namespace std::chrono_literals;
    struct Reader {
        const char* name;
        std::function<void(const QString&)> read;
    };
    // The lambdas expect a failed result from each reader. The settings entry has no result to
    // test: its constructor just has to return.
    const QList<Reader> readers {
        { "photo.jpg", [](const QString& path) { EXPECT_FALSE(ImageSource::open(path)); } },
        { "props.jpg", [](const QString& path) { EXPECT_FALSE(ImageProperties::read(path)); } },
        { "raw.cr2", [](const QString& path) { EXPECT_FALSE(EmbeddedPreview::largest(path)); } },
        { "clip.mp4", [](const QString& path) { EXPECT_FALSE(MovieInfo::read(path, "mp4")); } },
        { "audio.mp3", [](const QString& path) { EXPECT_FALSE(MovieInfo::firstAudioDecodes(path)); } },
        { "frame.mp4", [](const QString& path) { EXPECT_FALSE(MovieFrames::firstFrame(path)); } },
        { "poster.mov", [](const QString& path) { EXPECT_FALSE(MovieFrames::posterFrame(path, "mov")); } },
        { "song.m4a", [](const QString& path) { EXPECT_FALSE(AudioTags::read(path)); } },
        { "moving.gif", [](const QString& path) { EXPECT_FALSE(GifContainer::read(path)); } },
        { "settings.json", [](const QString& path) { const UserDefaults defaults(path); } },
    };
    for (const Reader& reader : readers) {
        const QString pipe = at(reader.name);
        ASSERT_TRUE(test::makeFifo(pipe));
        // A pipe and a watchdog of its own for each reader, so that a failure names the one that
        // waited.
        const test::FifoWatchdog watchdog({ pipe }, 5s);
        reader.read(pipe);
        EXPECT_FALSE(watchdog.fired()) << reader.name;
    }
}

} // namespace
} // namespace vt
