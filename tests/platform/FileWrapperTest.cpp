#include "platform/FileWrapper.h"

#include "platform/DocumentError.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace vt {
namespace {

ino_t inodeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
}

// A file holding the bytes of another file on disk is written as a second
// name of it where the file system makes one, so no byte is written again;
// from another file system it is copied, and when the file is gone it is
// left out, as a deferred file that gives nothing is.
TEST(FileWrapperTest, ALinkedFileIsASecondNameOfItsFileElseACopy)
{
    test::TempFolder home;
    ASSERT_TRUE(home.write(QStringLiteral("source"), "the bytes"));
    FileWrapper tree = FileWrapper::folder();
    tree.children.insert(
        QStringLiteral("same drive"), FileWrapper::linkedFile(home.file(QStringLiteral("source"))));
    tree.children.insert(
        QStringLiteral("gone"), FileWrapper::linkedFile(home.file(QStringLiteral("missing"))));
    // Memory is another file system than the temporary folder's where the machine has one.
    QTemporaryDir memory(QStringLiteral("/dev/shm/vt-wrapper-XXXXXX"));
    const bool otherDrive = memory.isValid();
    if (otherDrive) {
        QFile elsewhere(memory.filePath(QStringLiteral("source")));
        ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly));
        elsewhere.write("from memory");
        elsewhere.close();
        tree.children.insert(QStringLiteral("other drive"), FileWrapper::linkedFile(elsewhere.fileName()));
    }
    const QString written = home.file(QStringLiteral("tree"));
    tree.write(written);

    EXPECT_EQ(home.read(QStringLiteral("tree/same drive")), "the bytes");
    EXPECT_EQ(inodeOf(written + QStringLiteral("/same drive")), inodeOf(home.file(QStringLiteral("source"))));
    EXPECT_FALSE(QFile::exists(written + QStringLiteral("/gone")));
    if (otherDrive) {
        EXPECT_EQ(home.read(QStringLiteral("tree/other drive")), "from memory");
        EXPECT_NE(inodeOf(written + QStringLiteral("/other drive")),
            inodeOf(memory.filePath(QStringLiteral("source"))));
    }
}

// A file made as it is written: pieces handed out from several threads and
// out of order land at their places; a pass that stops, a write the file
// system refuses midway and a pass that throws each fail the write, and the
// pieces after a refused write are never asked for.
TEST(FileWrapperTest, APiecedFileIsWrittenAtItsPlacesAndAFailureStopsItsPass)
{
    test::TempFolder home;
    QByteArray expected;
    for (int i = 0; i < 64 * 1024; ++i)
        expected.append(char('a' + i % 23));
    constexpr size_t kPiece = 4096;
    const size_t pieceCount = size_t(expected.size()) / kPiece;
    std::atomic<int> handedOut { 0 };
    // Four threads, each taking every fourth piece from the end.
    const FileWrapper::Pieces fromThreads = [&](const FileWrapper::Put& put) {
        std::atomic<bool> stopped { false };
        std::vector<std::thread> threads;
        for (size_t lane = 0; lane < 4; ++lane)
            threads.emplace_back([&, lane] {
                for (size_t piece = pieceCount - 1 - lane; piece < pieceCount && !stopped; piece -= 4) {
                    ++handedOut;
                    if (!put(piece * kPiece, expected.constData() + piece * kPiece, kPiece))
                        stopped = true;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        return !stopped;
    };

    FileWrapper tree = FileWrapper::folder();
    tree.children.insert(QStringLiteral("whole"), FileWrapper::piecedFile(fromThreads));
    tree.children.insert(
        QStringLiteral("empty"), FileWrapper::piecedFile([](const FileWrapper::Put&) { return true; }));
    EXPECT_FALSE(tree.child(QStringLiteral("whole"))->isLoaded());
    tree.write(home.file(QStringLiteral("tree")));
    EXPECT_EQ(home.read(QStringLiteral("tree/whole")), expected);
    EXPECT_EQ(home.read(QStringLiteral("tree/empty")), QByteArray());
    EXPECT_EQ(handedOut.load(), int(pieceCount));

    const auto errorOf = [&](const FileWrapper& file, const QString& name) -> std::optional<DocumentError> {
        try {
            file.write(home.file(name));
        } catch (const DocumentError& error) {
            return error;
        }
        return std::nullopt;
    };
    const std::optional<DocumentError> stopped = errorOf(
        FileWrapper::piecedFile([](const FileWrapper::Put&) { return false; }), QStringLiteral("stopped"));
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->isPosix());
    EXPECT_EQ(stopped->code, EIO);

    // The file system refuses the file past 16 KB.
    handedOut = 0;
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const FileWrapper::Pieces inOrder = [&](const FileWrapper::Put& put) {
        for (size_t piece = 0; piece < pieceCount; ++piece) {
            ++handedOut;
            if (!put(piece * kPiece, expected.constData() + piece * kPiece, kPiece))
                return false;
        }
        return true;
    };
    const std::optional<DocumentError> refused
        = errorOf(FileWrapper::piecedFile(inOrder), QStringLiteral("refused"));
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->isPosix());
    EXPECT_EQ(refused->code, EFBIG);
    EXPECT_EQ(handedOut.load(), 5);

    EXPECT_THROW(errorOf(FileWrapper::piecedFile(
                             [](const FileWrapper::Put&) -> bool { throw std::runtime_error("unwritable"); }),
                     QStringLiteral("thrown")),
        std::runtime_error);
}

} // namespace
} // namespace vt
