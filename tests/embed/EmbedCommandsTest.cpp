#include "EmbedFixtures.h"

#include "embed/CopyReplace.h"
#include "embed/EmbedCommands.h"
#include "embed/ExifToolJSON.h"
#include "metadata/ExifToolSession.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Value = MetaFieldWriter::Value;
using LabelEmbed::FieldEdit;
using test::fieldEdit;

const QList<FieldEdit> ratingAndCaption { fieldEdit(MetaField::rating, Value::numeric(3)),
    fieldEdit(MetaField::caption, Value::langAlt(QStringLiteral("Harbour at night"))) };

std::optional<LabelEmbed::EmbedError::Kind> errorKind(const EmbedCommands::Outcome& outcome)
{
    if (!outcome.error)
        return std::nullopt;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const LabelEmbed::EmbedError& error) {
        return error.kind();
    } catch (...) {
    }
    return LabelEmbed::EmbedError::Kind::sessionFailed;
}

// Each file's object as a reply of its own; a name given twice, or none, is no file's part.
TEST(EmbedCommandsRepliesTest, EachFileGetsItsOwnObject)
{
    const QHash<QString, QString> parts = EmbedCommands::repliesByFile(QStringLiteral(
        "Warning: minor\n[{\"SourceFile\": \"/a/one.jpg\", \"File:FileType\": \"JPEG\"},"
        " {\"SourceFile\": \"/b/one.jpg\", \"XMP-xmp:Rating\": 3},"
        " {\"SourceFile\": \"/b/one.jpg\", \"XMP-xmp:Rating\": 5}, {\"XMP-xmp:Rating\": 1}]\n{ready}"));
    EXPECT_EQ(parts.keys().size(), 2);
    ASSERT_TRUE(parts.contains(QStringLiteral("/a/one.jpg")));
    EXPECT_EQ(ExifToolJSON::firstObject(parts.value(QStringLiteral("/a/one.jpg")))
                  ->value(QStringLiteral("File:FileType"))
                  .toString(),
        QStringLiteral("JPEG"));
    EXPECT_EQ(ExifToolJSON::objects(parts.value(QStringLiteral("/b/one.jpg")))->size(), 1);
    EXPECT_EQ(ExifToolJSON::firstObject(parts.value(QStringLiteral("/b/one.jpg")))
                  ->value(QStringLiteral("XMP-xmp:Rating"))
                  .toInt(),
        3);
    EXPECT_TRUE(EmbedCommands::repliesByFile(QStringLiteral("Error: File not found - /a/one.jpg")).isEmpty());
}

class EmbedCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::writingToolsMissing())
            GTEST_SKIP() << "exiftool or ImageMagick missing";
        ASSERT_FALSE(ExifToolSession::installedConfig().isEmpty());
    }

    QString picture(const QString& name)
    {
        const QString path = folder.file(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // ImageMagick reads a "%" of its output's name as a pattern.
        const QString made = folder.file(QStringLiteral("made.jpg"));
        EXPECT_TRUE(test::makePicture(made) && QFile::rename(made, path)) << name.toStdString();
        return path;
    }

    // Commands the files' write took.
    std::uint64_t commandsOf(const QList<EmbedCommands::File>& files, QList<EmbedCommands::Outcome>& outcomes)
    {
        const std::uint64_t before = ExifToolSession::commandCount();
        const std::uint64_t syncsBefore = CopyReplace::folderSyncCount();
        outcomes = EmbedCommands::embed(files);
        folderSyncs = CopyReplace::folderSyncCount() - syncsBefore;
        return ExifToolSession::commandCount() - before;
    }
    // Folders synced after the renames of the last commandsOf().
    std::uint64_t folderSyncs = 0;

    test::TempFolder folder;
};

// A probe, the write and the read-back: one command each for all the files,
// where each file alone takes three.
TEST_F(EmbedCommandsTest, FilesWithTheSameEditsShareEachCommand)
{
    QList<EmbedCommands::File> files;
    for (int i = 0; i < 12; ++i)
        files << EmbedCommands::File { ratingAndCaption, picture(QStringLiteral("photo-%1.jpg").arg(i)) };
    QList<EmbedCommands::Outcome> outcomes;
    EXPECT_EQ(commandsOf(files, outcomes), 3u);
    // The files' folder is synced once after all twelve renames, not after each.
    EXPECT_EQ(folderSyncs, 1u);
    ASSERT_EQ(outcomes.size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        EXPECT_FALSE(outcomes[i].error) << i;
        ASSERT_TRUE(outcomes[i].result) << i;
        EXPECT_TRUE(outcomes[i].result->wroteFile);
        const QJsonObject tags = test::readTags(files[i].path);
        EXPECT_EQ(tags.value("XMP-xmp:Rating").toInt(), 3) << i;
        EXPECT_EQ(tags.value("XMP-dc:Description").toString(), QStringLiteral("Harbour at night")) << i;
        EXPECT_EQ(tags.value("IPTC:Caption-Abstract").toString(), QStringLiteral("Harbour at night")) << i;
    }

    // One file alone still takes its own three.
    EXPECT_EQ(commandsOf({ files.first() }, outcomes), 3u);
}

// The structure probes a file's edits need (LocationCreated, Location Shown, the
// XMP orientation) are one command over every file, beside the IIM probe.
TEST_F(EmbedCommandsTest, EditsNeedingSeveralProbesAskThemInOneCommand)
{
    ShownPlace oslo;
    oslo.city = QStringLiteral("Oslo, sentrum");
    const QList<FieldEdit> placed { fieldEdit(MetaField::city, Value::string(QStringLiteral("Oslo"))),
        fieldEdit(MetaField::locationShown, Value::places({ oslo }, {})),
        fieldEdit(MetaField::orientation, Value::orientation(6)) };
    const QString turned = picture(QStringLiteral("turned.jpg"));
    ASSERT_FALSE(test::runTool(QStringLiteral("exiftool"),
        { QStringLiteral("-overwrite_original"), QStringLiteral("-XMP-tiff:Orientation#=1"), turned })
                     .isEmpty());
    // Two places of creation: which one the city belongs to is not known.
    const QString twice = picture(QStringLiteral("twice.jpg"));
    ASSERT_FALSE(test::runTool(QStringLiteral("exiftool"),
        { QStringLiteral("-overwrite_original"), QStringLiteral("-XMP-iptcExt:LocationCreated=[{City=Aa},{City=Bb}]"),
            twice })
                     .isEmpty());
    const QList<EmbedCommands::File> files { { placed, turned },
        { { fieldEdit(MetaField::city, Value::string(QStringLiteral("Bergen"))) }, twice } };
    QList<EmbedCommands::Outcome> outcomes;
    // The structure probe, the IIM probe, and a write and a read-back for each set of edits.
    EXPECT_EQ(commandsOf(files, outcomes), 6u);
    ASSERT_EQ(outcomes.size(), 2);
    for (const EmbedCommands::Outcome& outcome : outcomes) {
        EXPECT_FALSE(outcome.error);
        ASSERT_TRUE(outcome.result);
        EXPECT_FALSE(outcome.result->locationShownRefused);
    }
    const QJsonObject first = test::readTags(turned);
    EXPECT_EQ(first.value("XMP-iptcExt:LocationCreated").toArray().first().toObject().value("City").toString(), QStringLiteral("Oslo"));
    EXPECT_EQ(first.value("XMP-iptcExt:LocationShown").toArray().first().toObject().value("City").toString(),
        QStringLiteral("Oslo, sentrum"));
    // The file's own XMP orientation is found in the shared reply and turned too.
    EXPECT_EQ(first.value("XMP-tiff:Orientation").toInt(), 6);
    EXPECT_EQ(first.value("IFD0:Orientation").toInt(), 6);
    const QJsonObject second = test::readTags(files[1].path);
    EXPECT_EQ(second.value("XMP-iptcExt:LocationCreated").toArray().size(), 2);
    EXPECT_EQ(second.value("XMP-iptcExt:LocationCreated").toArray().first().toObject().value("City").toString(),
        QStringLiteral("Aa"));
    EXPECT_EQ(second.value("XMP-photoshop:City").toString(), QStringLiteral("Bergen"));
    EXPECT_FALSE(second.contains("XMP-iptcExt:LocationShown"));
    EXPECT_FALSE(second.contains("XMP-tiff:Orientation"));
}

// Copies of files of one name cannot lie in one folder: the shared write would
// fail and each file be written again alone. A "%" in a folder's name is no pattern.
TEST_F(EmbedCommandsTest, FilesOfOneNameInTwoFoldersShareTheCommands)
{
    const QList<EmbedCommands::File> files { { ratingAndCaption, picture(QStringLiteral("one/photo.jpg")) },
        { ratingAndCaption, picture(QStringLiteral("100%d/photo.jpg")) },
        { ratingAndCaption, picture(QStringLiteral("two/photo.jpg")) } };
    QList<EmbedCommands::Outcome> outcomes;
    EXPECT_EQ(commandsOf(files, outcomes), 3u);
    EXPECT_EQ(folderSyncs, 3u);
    for (qsizetype i = 0; i < files.size(); ++i) {
        EXPECT_FALSE(outcomes[i].error) << i;
        EXPECT_EQ(test::readTags(files[i].path).value("XMP-xmp:Rating").toInt(), 3) << i;
    }
}

// Among files that succeed, each other file gets what it gets alone.
TEST_F(EmbedCommandsTest, EachFileGetsTheOutcomeItHasAlone)
{
    using Kind = LabelEmbed::EmbedError::Kind;
    const QString good = picture(QStringLiteral("good.jpg"));
    const QString other = picture(QStringLiteral("other.jpg"));
    const QByteArray brokenBytes("\xFF\xD8\xFF not really a picture", 24);
    ASSERT_TRUE(folder.write(QStringLiteral("broken.jpg"), brokenBytes));
    ASSERT_TRUE(folder.write(QStringLiteral("broken-alone.jpg"), brokenBytes));
    const QString link = folder.file(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(other, link));
    const QList<FieldEdit> ratingOne { fieldEdit(MetaField::rating, Value::numeric(1)) };

    struct Case {
        const char* what;
        EmbedCommands::File file;
        std::optional<Kind> error;
        bool written;
        int rating;
    };
    const QList<Case> cases {
        { "a good file", { ratingAndCaption, good }, std::nullopt, true, 3 },
        { "a file ExifTool cannot write", { ratingAndCaption, folder.file(QStringLiteral("broken.jpg")) },
            Kind::writeFailed, false, 0 },
        { "a file that is gone", { ratingAndCaption, folder.file(QStringLiteral("gone.jpg")) }, Kind::writeFailed,
            false, 0 },
        { "other edits", { ratingOne, other }, std::nullopt, true, 1 },
        { "nothing to write", { {}, picture(QStringLiteral("untouched.jpg")) }, std::nullopt, false, 0 },
        // Written after the other file, through the link, as a write of its own.
        { "a link to a file already in the batch", { ratingOne, link }, std::nullopt, true, 1 },
    };
    QList<EmbedCommands::File> files;
    for (const Case& c : cases)
        files << c.file;
    const QList<EmbedCommands::Outcome> outcomes = EmbedCommands::embed(files);
    ASSERT_EQ(outcomes.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(errorKind(outcomes[i]), c.error) << c.what;
        EXPECT_EQ(outcomes[i].result && outcomes[i].result->wroteFile, c.written) << c.what;
        if (c.rating) {
            EXPECT_EQ(test::readTags(c.file.path).value("XMP-xmp:Rating").toInt(), c.rating) << c.what;
        }
    }
    EXPECT_EQ(test::bytesOf(folder.file(QStringLiteral("broken.jpg"))), brokenBytes);
    const QList<EmbedCommands::Outcome> alone
        = EmbedCommands::embed({ { ratingAndCaption, folder.file(QStringLiteral("broken-alone.jpg")) } });
    EXPECT_EQ(errorKind(alone.first()), Kind::writeFailed);
}

} // namespace
} // namespace vt
