/*
 * Checks how new items are made from files, and where their facts come from. The light way takes
 * the listing and the resource values it is handed and leaves the rest pending, while the full way
 * reads the file. The last test asks for effective size and dates, which come from the item's own
 * metadata first and from the process-wide file facts otherwise.
 */
#include "details/NewItems.h"

#include "filestate/FileFacts.h"
#include "filestate/FileTimes.h"
#include "metadata/ContentType.h"
#include "support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(NewItemsTest, LightItemReadsNothingOfTheContent)
{
    test::TempFolder folder;
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder.file("A.JPG"), "jpg"));
    NewItems::ResourceValues values;
    // Made-up values, so that finding 1234 in the item shows that the size was taken from here and
    // not from the file.
    values.size = 1234;
    values.modified = PlistDate { 700000000.5 };
    const NewItems::ListedEntry listed { 77, 0, 111, 222000000, FileOrigin { FileOrigin::Kind::birth, 5 } };
    const ImageAsset item = NewItems::enteringLight(folder.file("A.JPG"), values, listed);
    // The name ends in capitals, the item's extension is in small letters.
    EXPECT_EQ(item.fileExtension(), QStringLiteral("jpg"));
    EXPECT_FALSE(item.contentType());
    ASSERT_TRUE(item.metadata());
    EXPECT_EQ(item.metadata()->detailsPending, true);
    EXPECT_EQ(item.metadata()->sizeBytes, 1234);
    // The image is 30 pixels wide; 0 shows that it was not opened.
    EXPECT_EQ(item.metadata()->pixelWidth, 0);
    EXPECT_FALSE(item.metadata()->extendedMetadata);
    // No creation date given: no creation fraction, whatever the listing says.
    EXPECT_FALSE(item.metadata()->createdFraction);
    // As many digits as the drive of the file keeps.
    const auto kept = FileTimes::digits(FileTimes::fileSystemName(0, folder.file("A.JPG")));
    EXPECT_EQ(
        item.metadata()->modifiedFraction, FileTimes::text(222000000, kept ? kept->modified : 0, !kept));
    EXPECT_TRUE(item.metadata()->modifiedFraction.value_or(QString()).startsWith(QStringLiteral("222")));
    // No volume UUID: no identity.
    EXPECT_FALSE(item.identity());
    EXPECT_NE(item.metadataStamp(), 0u);

    // The same values with a volume are enough for an identity: volume, the listed number 77 and
    // the listed origin together.
    values.volumeUUID = QStringLiteral("vol");
    const ImageAsset identified = NewItems::enteringLight(folder.file("A.JPG"), values, listed);
    ASSERT_TRUE(identified.identity());
    EXPECT_EQ(identified.identity(), (FileIdentity { "vol", 77, listed.origin }));
}

TEST(NewItemsTest, FileWithoutExtensionTakesItsSniffedType)
{
    test::TempFolder folder;
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(folder.file("picture"), "png"));
    // The name has no extension to go by, so the type has to be known for this path before the
    // item is made.
    ContentType::remember(folder.file("picture"), QStringLiteral("png"));
    const ImageAsset item = NewItems::entering(folder.file("picture"));
    EXPECT_EQ(item.fileExtension(), QStringLiteral("png"));
    EXPECT_EQ(item.contentType(), QStringLiteral("png"));
    ASSERT_TRUE(item.metadata());
    // Unlike the light item, this one has the real width, so the file was read.
    EXPECT_EQ(item.metadata()->pixelWidth, 30);
    EXPECT_NE(item.metadata()->typeDescription, QStringLiteral("PNG"));
    EXPECT_TRUE(item.identity());
}

TEST(NewItemsTest, EffectiveFactsFallBackOnTheSharedFileFacts)
{
    const QString path = QStringLiteral("/nonexistent/vt/effective.jpg");
    // No file exists at this path, so 99 and the dates can come only from the facts remembered
    // here.
    FileFacts::shared().remember(
        path, FileFacts::Facts { 99, PlistDate { 1.0 }, PlistDate { 2.0 }, std::nullopt });
    ImageAsset bare(QUuid::createUuid(), path, QStringLiteral("jpg"));
    EXPECT_EQ(NewItems::effectiveSize(bare), 99);
    EXPECT_EQ(NewItems::effectiveCreated(bare), PlistDate { 1.0 });
    AssetMetadata zero;
    zero.modified = PlistDate { 5.0 };
    bare.setMetadata(zero);
    // Metadata with a size of 0 counts as an answer and hides the remembered 99. The creation date
    // is still unset in it, so 1.0 comes from the shared facts, while the modification date is its
    // own 5.0.
    EXPECT_EQ(NewItems::effectiveSize(bare), 0);
    EXPECT_EQ(NewItems::effectiveCreated(bare), PlistDate { 1.0 });
    EXPECT_EQ(NewItems::effectiveModified(bare), PlistDate { 5.0 });
    // The facts are shared by the whole process and would otherwise stay for later tests.
    FileFacts::shared().forget(path);
}

} // namespace
} // namespace vt
