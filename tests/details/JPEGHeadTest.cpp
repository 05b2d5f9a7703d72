/*
 * Writes hand-made JPEG streams to a temporary file and checks which bytes the head reader gives
 * back, or that it gives none. A head runs from the start of the image through the scan header and
 * is closed by an end marker, with the image data left out. The cases go from a small head,
 * through the limits on reads and size, to streams whose markers break the rules.
 */
#include "details/JPEGHead.h"

#include "JPEGBytes.h"
#include "metadata/DetailsIO.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::segment;

// The reader takes a path, so each stream goes through a real file. The head comes back by value
// and does not need the folder afterwards.
std::optional<QByteArray> headOf(const QByteArray& bytes)
{
    test::TempFolder folder;
    folder.write("f.jpg", bytes);
    return JPEGHead::read(folder.file("f.jpg"));
}

TEST(JPEGHeadTest, SmallHeadEndsWithScanHeaderAndEndOfImage)
{
    const QByteArray lead = test::soi() + segment(0xE0, "JFIF\0") + segment(0xDB, QByteArray(65, 'q'));
    const QByteArray scan = segment(0xDA, QByteArray(10, '\x01'));
    // The 100,000 data bytes must not appear in the result: the two end bytes expected below
    // follow the scan header directly.
    const auto head = headOf(lead + scan + QByteArray(100000, '\x55') + "\xFF\xD9");
    ASSERT_TRUE(head);
    EXPECT_EQ(*head, lead + scan + QByteArray("\xFF\xD9", 2));
}

TEST(JPEGHeadTest, LargeSegmentsNeedFurtherReadsWithinTheLimits)
{
    // A 60,000-byte segment, then three of 65,533: the first read of 64 KiB ends
    // inside the second segment, and each further segment takes one more read.
    QByteArray bytes = test::soi() + segment(0xE2, QByteArray(60000, 'a'));
    // 65,533 is the largest payload a segment can hold: with the two length bytes it makes 65,535,
    // the top of the 16-bit length field.
    for (int i = 0; i < 3; ++i)
        bytes += segment(0xE3, QByteArray(65533, 'b'));
    bytes += test::scanAndData();
    DetailsIO::Box box;
    DetailsIO::setBox(&box);
    const auto head = headOf(bytes);
    // Taken away before the first assertion that can leave the test, as the box is a local
    // variable.
    DetailsIO::setBox(nullptr);
    ASSERT_TRUE(head);
    // Each segment adds four bytes to its payload, two for the marker and two for the length:
    // 60,000 becomes 60,004, 65,533 becomes 65,537 and the scan header's 10 become 14. The last 2
    // are the end marker.
    EXPECT_EQ(head->size(), 2 + 60004 + 3 * 65537 + 14 + 2);
    EXPECT_GE(box.f.own, head->size() - 2);

    // Nine segments that each need a read of their own pass the read limit.
    QByteArray many = test::soi();
    for (int i = 0; i < 9; ++i)
        many += segment(0xE4, QByteArray(65533, 'c'));
    EXPECT_FALSE(headOf(many + test::scanAndData()));
}

TEST(JPEGHeadTest, HeadOverFourMebibytesIsRefused)
{
    QByteArray bytes = test::soi();
    // Stops at the first size that is not below the limit, so the scan header starts beyond what
    // the buffer may hold.
    while (bytes.size() < JPEGHead::bufferLimit)
        bytes += segment(0xE5, QByteArray(65533, 'd'));
    EXPECT_FALSE(headOf(bytes + test::scanAndData()));
}

TEST(JPEGHeadTest, MarkerRules)
{
    const QByteArray app = segment(0xE0, "JFIF\0");
    struct Case {
        const char* name;
        QByteArray bytes;
        bool found;
    };
    // A length field counts its own two bytes, so 2 is the smallest valid value and 0 and 1 are
    // refused. In the fill case, mid(1) drops the segment's own 0xFF, because the last of the
    // three added ones takes its place.
    const Case cases[] = {
        { "fill bytes", test::soi() + "\xFF\xFF\xFF" + app.mid(1) + test::scanAndData(), true },
        { "restart marker", test::soi() + QByteArray("\xFF\xD0", 2) + app + test::scanAndData(), true },
        { "png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, '\0'), false },
        { "tiff", QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(100, '\0'), false },
        { "one byte", QByteArray("\xFF", 1), false },
        { "length 0", test::soi() + QByteArray("\xFF\xE0\0\0", 4) + test::scanAndData(), false },
        { "length 1", test::soi() + QByteArray("\xFF\xE0\0\x01", 4) + test::scanAndData(), false },
        { "cut inside a segment", test::soi() + segment(0xE1, QByteArray(3000, 'x')).first(1500), false },
        { "end before scan", test::soi() + app + QByteArray("\xFF\xD9", 2), false },
        { "no marker byte", test::soi() + app + "\x12\x34" + test::scanAndData(), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(headOf(c.bytes).has_value(), c.found) << c.name;
}

TEST(JPEGHeadTest, MissingFileGivesNone)
{
    // An absent file gives an empty result, the same answer as for a file without a usable head.
    EXPECT_FALSE(JPEGHead::read(QStringLiteral("/nonexistent/vt/photo.jpg")));
}

} // namespace
} // namespace vt
