/*
 * Feeds LabelEmbed's planning and read-back check with canned exiftool JSON instead of real
 * pictures. The edits first decide which probes are needed, the replies to those probes then shape
 * the argument list or lead to a refusal, and after a write mismatch compares the edits with what
 * the file reports. Each test fills in only the replies its edits depend on.
 */
#include "embed/LabelEmbed.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Value = MetaFieldWriter::Value;
using LabelEmbed::FieldEdit;

FieldEdit edit(MetaField field, Value value)
{
    return FieldEdit { field, MetaFieldWriter::tagOf(field), std::move(value) };
}

// A fixed moment in UTC keeps the date argument the same on every run and in every time zone.
const QDateTime kDate = QDateTime::fromSecsSinceEpoch(1715000000, QTimeZone::utc());

TEST(LabelEmbedPlanTest, JPEGWithoutIIMGetsTheCharacterSetAndDateLast)
{
    const QList<FieldEdit> edits { edit(MetaField::caption, Value::langAlt(QStringLiteral("Hi"))),
        edit(MetaField::rating, Value::numeric(4)) };
    const LabelEmbed::Probes probes = LabelEmbed::neededProbes(edits);
    // The caption also has an IIM form, so its edit asks for the IIM probe; neither edit touches
    // locations or orientation.
    EXPECT_TRUE(probes.iim);
    EXPECT_FALSE(probes.locationCreated || probes.locationShown || probes.orientation);
    LabelEmbed::Replies replies;
    replies.iim = QStringLiteral(R"([{"File:FileType":"JPEG"}])");
    const LabelEmbed::Plan plan = LabelEmbed::plan(edits, replies, kDate);
    const QString date = QStringLiteral("-XMP-xmp:MetadataDate=") + MetaFieldWriter::exifToolDate(kDate);
    // One caption edit fans out into three tags while the rating yields one. The character set
    // follows because IIM text is written into a file that reported none, and the date closes the
    // list.
    EXPECT_EQ(plan.arguments,
        QStringList({ "-XMP-dc:Description-x-default=Hi", "-IFD0:ImageDescription=Hi",
            "-IPTC:Caption-Abstract=Hi", "-XMP-xmp:Rating=4", "-IPTC:CodedCharacterSet=UTF8", date }));
}

TEST(LabelEmbedPlanTest, ClearingIIMSetsNoCharacterSet)
{
    // A null text clears the caption, which leaves no IIM text that would need an encoding.
    const QList<FieldEdit> edits { edit(MetaField::caption, Value::langAlt(QString())) };
    LabelEmbed::Replies replies;
    replies.iim = QStringLiteral(R"([{"File:FileType":"JPEG"}])");
    EXPECT_FALSE(LabelEmbed::plan(edits, replies, kDate).arguments.contains("-IPTC:CodedCharacterSet=UTF8"));
}

TEST(LabelEmbedPlanTest, LocationCreatedOnlyForAtMostOneStructure)
{
    const QList<FieldEdit> edits { edit(MetaField::city, Value::string(QStringLiteral("Oslo"))) };
    EXPECT_TRUE(LabelEmbed::neededProbes(edits).locationCreated);
    LabelEmbed::Replies one;
    one.locationCreated = QStringLiteral(R"([{"LocationCreated":{"City":"Bergen"}}])");
    EXPECT_TRUE(
        LabelEmbed::plan(edits, one, kDate).arguments.contains("-XMP-iptcExt:LocationCreatedCity=Oslo"));
    // With two structures the flattened city tag cannot say which one is meant, so the argument is
    // left out.
    LabelEmbed::Replies two;
    two.locationCreated = QStringLiteral(R"([{"LocationCreated":[{"City":"A"},{"City":"B"}]}])");
    EXPECT_FALSE(
        LabelEmbed::plan(edits, two, kDate).arguments.contains("-XMP-iptcExt:LocationCreatedCity=Oslo"));
    EXPECT_EQ(LabelEmbed::locationCreatedCount(R"([{"SourceFile":"x"}])"), 0);
    // A value that is not a structure gives no count at all, which is kept apart from the 0 of a
    // file without the tag.
    EXPECT_EQ(LabelEmbed::locationCreatedCount(R"([{"LocationCreated":"x"}])"), std::nullopt);
}

TEST(LabelEmbedPlanTest, UnsafeLocationShownIsRefusedAndNothingIsWritten)
{
    ShownPlace baseline;
    baseline.city = QStringLiteral("Oslo");
    baseline.origin = 0;
    ShownPlace edited = baseline;
    edited.city = QStringLiteral("Bergen");
    const QList<FieldEdit> edits { edit(MetaField::locationShown, Value::places({ edited }, { baseline })) };
    LabelEmbed::Replies replies;
    // The baseline says Oslo but the file says Trondheim, so writing Bergen would overwrite a
    // place the edit never knew about. As this is the only edit, the refusal leaves nothing to
    // write.
    replies.locationShown = QStringLiteral(R"([{"LocationShown":{"City":"Trondheim"}}])");
    const LabelEmbed::Plan refused = LabelEmbed::plan(edits, replies, kDate);
    EXPECT_TRUE(refused.locationShownRefused);
    EXPECT_TRUE(refused.nothingToWrite);
    replies.locationShown = QStringLiteral(R"([{"LocationShown":{"City":"Oslo"}}])");
    const LabelEmbed::Plan written = LabelEmbed::plan(edits, replies, kDate);
    EXPECT_FALSE(written.locationShownRefused);
    EXPECT_EQ(written.arguments.first(), QStringLiteral("-XMP-iptcExt:LocationShown=[{City=Bergen}]"));
}

TEST(LabelEmbedPlanTest, XMPOrientationOnlyWhenTheFileHasOne)
{
    const QList<FieldEdit> edits { edit(MetaField::orientation, Value::orientation(6)) };
    LabelEmbed::Replies without;
    without.orientation = QStringLiteral(R"([{"SourceFile":"a.jpg"}])");
    EXPECT_FALSE(LabelEmbed::plan(edits, without, kDate).arguments.contains("-XMP-tiff:Orientation#=6"));
    LabelEmbed::Replies with;
    with.orientation = QStringLiteral(R"([{"SourceFile":"a.jpg","Orientation":1}])");
    const QStringList arguments = LabelEmbed::plan(edits, with, kDate).arguments;
    ASSERT_GE(arguments.size(), 2);
    // The last argument is the date, so the orientation is expected right before it. The # makes
    // exiftool take 6 as the raw value instead of a description.
    EXPECT_EQ(arguments.at(arguments.size() - 2), QStringLiteral("-XMP-tiff:Orientation#=6"));
}

TEST(LabelEmbedPlanTest, ReadBackChecksEveryWrittenTag)
{
    const QList<FieldEdit> edits { edit(MetaField::rating, Value::numeric(4)),
        edit(MetaField::keywords, Value::list({ "a", "12" })),
        edit(MetaField::title, Value::langAlt(QString())) };
    // The keyword "12" returns as the JSON number 12 and must still match. The cleared title
    // matches by being absent.
    const QString good = R"([{"File:FileType":"JPEG","XMP-xmp:Rating":4,"XMP-dc:Subject":["a",12]}])";
    EXPECT_EQ(LabelEmbed::mismatch(edits, good, QStringLiteral("JPEG")), std::nullopt);
    // The same tags under another file type than expected also count as a mismatch.
    EXPECT_TRUE(LabelEmbed::mismatch(edits, good, QStringLiteral("PNG")).has_value());
    const QString lost = R"([{"File:FileType":"JPEG","XMP-xmp:Rating":4,"XMP-dc:Subject":"a"}])";
    EXPECT_TRUE(LabelEmbed::mismatch(edits, lost, QStringLiteral("JPEG")).has_value());
    // Everything written is present, but the title that should have been cleared is still there.
    const QString kept
        = R"([{"File:FileType":"JPEG","XMP-xmp:Rating":4,"XMP-dc:Subject":["a",12],"XMP-dc:Title":"Old"}])";
    EXPECT_TRUE(LabelEmbed::mismatch(edits, kept, QStringLiteral("JPEG")).has_value());
}

} // namespace
} // namespace vt
