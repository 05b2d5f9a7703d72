/*
 * Checks that files without a name extension are recognised by their content and turned into
 * library items. One test calls NoExtension::identifyChunk directly. The others drive a
 * NoExtensionRun, which draws its candidates from a shared SkipCollector, works through them in
 * chunks and hands its answer to a callback. The fixture writes real files into a temporary folder
 * and turns that callback into a return value by waiting for it. The tests then compare the items
 * given with the library's found counter and with the paths the collector still holds.
 */
#include "adding/NoExtension.h"
#include "adding/NoExtensionRun.h"
#include "adding/SkipCollector.h"
#include "library/FoundCounter.h"
#include "library/ImageLibrary.h"
#include "metadata/ContentType.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace vt {
namespace {

using MediaFormats::AddGroup;

MediaFormats::Extensions photosOnly()
{
    return MediaFormats::extensions(AddGroup::photos);
}

struct NoExtensionTest : ::testing::Test {
    test::TempFolder folder;

    // The format is given to save() explicitly because a name without a suffix leaves Qt nothing
    // to choose one from.
    QString picture(const QString& name, const char* format)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = folder.file(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    // The path is empty when ffmpeg is not found or fails, so callers add the movie to their lists
    // only after checking it. A missing tool is no test failure, but a non-zero exit code is.
    QString movie(const QString& name)
    {
        const QString ffmpeg = test::findTool(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            return {};
        const QString path = folder.file(name);
        // The second -f names the output container, which ffmpeg could not infer from a path
        // without an extension. The first -f belongs to the generated input.
        const int code = QProcess::execute(ffmpeg,
            { "-v", "error", "-f", "lavfi", "-i", "color=c=blue:s=16x16:d=0.1", "-f", "mp4", "-y", path });
        EXPECT_EQ(code, 0);
        return code == 0 ? path : QString();
    }
    QString bytes(const QString& name, const QByteArray& content)
    {
        EXPECT_TRUE(folder.write(name, content));
        return folder.file(name);
    }

    // Runs the identification to its end.
    std::optional<ImageLibrary::Items> identify(NoExtensionRun& run,
        const std::shared_ptr<SkipCollector>& skips, const MediaFormats::Extensions& allowed,
        std::stop_source stop = {})
    {
        // A separate flag is needed because an empty optional is itself a valid answer, that of a
        // stopped run, so `answer` alone cannot tell whether the callback has come.
        bool called = false;
        std::optional<ImageLibrary::Items> answer;
        run.identify(skips, allowed, stop.get_token(), [&](std::optional<ImageLibrary::Items> items) {
            called = true;
            answer = std::move(items);
        });
        EXPECT_TRUE(test::waitUntil([&] { return called; }));
        return answer;
    }
};

TEST_F(NoExtensionTest, AChunkNamesFilesByTheirFirstBytes)
{
    const QString jpeg = picture(QStringLiteral("holiday"), "JPG");
    const QString png = picture(QStringLiteral("sketch"), "PNG");
    const QString text = bytes(QStringLiteral("readme"), "just some words\n");
    const QString empty = bytes(QStringLiteral("empty"), {});
    const QString gone = folder.file(QStringLiteral("gone"));
    // Kinds are mixed on purpose: the text, the empty file and the missing path must appear in
    // neither result list, and the two pictures must keep their order although the text stands
    // between them.
    QStringList paths { jpeg, text, png, empty, gone };
    const QString mp4 = movie(QStringLiteral("clip"));
    if (!mp4.isEmpty())
        paths.append(mp4);

    const NoExtension::ChunkResult result = NoExtension::identifyChunk(paths, photosOnly());
    ASSERT_EQ(result.add.size(), 2);
    EXPECT_EQ(result.add[0].path(), jpeg);
    EXPECT_EQ(result.add[0].fileExtension(), QStringLiteral("jpg"));
    EXPECT_EQ(result.add[1].path(), png);
    EXPECT_EQ(result.add[1].fileExtension(), QStringLiteral("png"));
    for (const ImageAsset& item : result.add) {
        ASSERT_TRUE(item.metadata());
        // An item comes with its size already filled in while its other details are still marked
        // as pending.
        EXPECT_TRUE(item.metadata()->detailsPending);
        EXPECT_GT(item.metadata()->sizeBytes, 0);
    }
    EXPECT_EQ(ContentType::known(jpeg), QStringLiteral("jpg"));
    EXPECT_FALSE(ContentType::known(text));
    // A movie while only photos are taken: left out.
    EXPECT_EQ(result.leftOut, mp4.isEmpty() ? QStringList {} : QStringList { mp4 });
}

TEST_F(NoExtensionTest, TheRunMovesIdentifiedFilesOutOfTheFilesThatCannotBeAdded)
{
    const QString jpeg = picture(QStringLiteral("holiday"), "JPG");
    const QString text = bytes(QStringLiteral("readme"), "just some words\n");
    const QString empty = bytes(QStringLiteral("empty"), {});
    const QString other = bytes(QStringLiteral("other.zzz"), "x");
    const QString mp4 = movie(QStringLiteral("clip"));
    // Taking out the picture and the movie must leave the rest in this order: text, other, empty.
    // The file other.zzz has an extension, so it is no candidate and stays where it is.
    QStringList cannot { text, jpeg, other, empty };
    if (!mp4.isEmpty())
        cannot.append(mp4);
    // The second list holds what was left out earlier. The run appends the movie behind that entry
    // and does not replace the list.
    auto skips = std::make_shared<SkipCollector>(cannot, QStringList { QStringLiteral("/before.mov") });

    ImageLibrary library;
    NoExtensionRun run(library);
    const std::optional<ImageLibrary::Items> items = identify(run, skips, photosOnly());
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1);
    EXPECT_EQ(items->first().path(), jpeg);
    EXPECT_EQ(library.addFoundCounter->value(), 1);
    EXPECT_EQ(skips->urls(), (QStringList { text, other, empty }));
    QStringList left { QStringLiteral("/before.mov") };
    if (!mp4.isEmpty())
        left.append(mp4);
    EXPECT_EQ(skips->left(), left);
}

TEST_F(NoExtensionTest, NoCandidatesGiveAnEmptyAnswerAndChangeNothing)
{
    // This path need not exist: its extension already rules it out as a candidate. The answer is
    // then a present but empty list, which differs from the missing answer of a stopped run.
    auto skips = std::make_shared<SkipCollector>(QStringList { QStringLiteral("/a/b.zzz") }, QStringList {});
    ImageLibrary library;
    NoExtensionRun run(library);
    const auto items = identify(run, skips, photosOnly());
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->isEmpty());
    EXPECT_EQ(skips->urls(), QStringList { QStringLiteral("/a/b.zzz") });
}

TEST_F(NoExtensionTest, CandidatesAreReadInChunksOfTwenty)
{
    QStringList cannot;
    // Four bytes of content are enough for identification, so no decodable picture is needed. They
    // include no zero byte, so the conversion from a C string keeps all four.
    for (int i = 0; i < 45; ++i)
        cannot.append(bytes(QStringLiteral("f%1").arg(i), "\xFF\xD8\xFF\xE0"));
    auto skips = std::make_shared<SkipCollector>(cannot, QStringList {});
    ImageLibrary library;
    NoExtensionRun run(library);
    QList<qsizetype> chunks;
    // The seam records each chunk's size and passes the work on to the real function, so the
    // results stay genuine. For 45 paths the sizes are 20, 20 and the remaining 5.
    run.seams.identifyChunk = [&](const QStringList& paths, const MediaFormats::Extensions& allowed) {
        chunks.append(paths.size());
        return NoExtension::identifyChunk(paths, allowed);
    };
    const auto items = identify(run, skips, photosOnly());
    ASSERT_TRUE(items);
    EXPECT_EQ(items->size(), 45);
    EXPECT_EQ(chunks, (QList<qsizetype> { 20, 20, 5 }));
    EXPECT_TRUE(skips->urls().isEmpty());
    EXPECT_EQ(library.addFoundCounter->value(), 45);
}

TEST_F(NoExtensionTest, AStopDuringTheSecondChunkGivesNoneAndLeavesTheCollectorAlone)
{
    QStringList cannot;
    for (int i = 0; i < 45; ++i)
        cannot.append(bytes(QStringLiteral("g%1").arg(i), "\xFF\xD8\xFF\xE0"));
    auto skips = std::make_shared<SkipCollector>(cannot, QStringList {});
    ImageLibrary library;
    NoExtensionRun run(library);
    // Copies of a stop_source share one state, so a request made on this object inside the seam
    // also reaches the token that identify() takes from its own copy.
    std::stop_source stop;
    int chunk = 0;
    run.seams.identifyChunk = [&](const QStringList& paths, const MediaFormats::Extensions& allowed) {
        // The request comes before the second chunk is identified, yet that chunk still runs to
        // its end. Two chunks of 20 therefore give a count of 40, and the third is never begun.
        if (++chunk == 2)
            stop.request_stop();
        return NoExtension::identifyChunk(paths, allowed);
    };
    const auto items = identify(run, skips, photosOnly(), stop);
    EXPECT_FALSE(items);
    EXPECT_EQ(chunk, 2);
    // All 45 paths remain, including the 40 that were identified: the collector is changed only by
    // a run that completes.
    EXPECT_EQ(skips->urls(), cannot);
    // What the finished chunks found stays counted.
    EXPECT_EQ(library.addFoundCounter->value(), 40);
}

} // namespace
} // namespace vt
