/*
 * Builds small PDFs in memory, writes them to a temporary folder and checks what
 * DocumentInfo::read finds in their information dictionary. A file without a dictionary, or one
 * that can't be opened, gives std::nullopt, while an empty dictionary gives a default Found. The
 * qpdf test repacks and encrypts the same document, so the results must not depend on the
 * dictionary being plain text. The last test calls DocumentInfo::from directly, to check the
 * tidying without a file.
 */
#include "details/DocumentInfo.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace vt;
using DocumentInfo::Found;

namespace {

// A one-page PDF of the given objects after the catalog, page tree and page, with
// a correct cross-reference table; `trailer` is added to the trailer dictionary.
QByteArray pdf(const QList<QByteArray>& extra, const QByteArray& trailer, const QByteArray& page = {})
{
    // Object numbers come from positions in this list, starting at 1. These three take 1 to 3, so
    // the first extra object is number 4, which is why the trailers say /Info 4 0 R.
    QList<QByteArray> objects { "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + page + ">>" };
    objects += extra;
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so the offset points at its "N 0 obj" line, as the
        // cross-reference table requires.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Object 0, the head of the free list, has a table entry but no place in the list. With one
    // extra object there are 4 objects, and both this count and /Size are 5.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // An entry must be exactly 20 bytes, including the space before the line break. The first
    // object follows the 9-byte header, so its entry starts with 0000000009.
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailer
        + ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// The doubled backslash leaves an escape for the PDF reader to turn into a line break, so trimming
// the title has to remove more than spaces.
const QByteArray fullInfo = "<< /Title (  Harbour survey \\n) /Author (Ann Lee; Bo Chen;) /Subject (Docks)"
                            " /Keywords (boats, nets; tide ;; ) /Creator (  ) /Producer (Writer 2.1)"
                            " /CreationDate (D:20240102030405+01'00') /ModDate (D:20240305060708Z) >>";

} // namespace

TEST(DocumentInfoTest, ReadsTheInformationDictionary)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("survey.pdf", pdf({ fullInfo }, "/Info 4 0 R ")));
    const std::optional<Found> found = DocumentInfo::read(folder.file("survey.pdf"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, "Harbour survey");
    EXPECT_EQ(found->authors, QStringList({ "Ann Lee", "Bo Chen" }));
    EXPECT_EQ(found->subject, "Docks");
    // Only semicolons split.
    EXPECT_EQ(found->keywords, QStringList({ "boats, nets", "tide" }));
    // A blank creator gives way to the producer.
    EXPECT_EQ(found->software, "Writer 2.1");
    // Dates stay as the PDF writes them, prefix and zone included; nothing is parsed or converted.
    EXPECT_EQ(found->created, "D:20240102030405+01'00'");
    EXPECT_EQ(found->modified, "D:20240305060708Z");
}

TEST(DocumentInfoTest, EmptyOrMissingDictionary)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("empty-info.pdf", pdf({ "<< >>" }, "/Info 4 0 R ")));
    ASSERT_TRUE(folder.write("no-info.pdf", pdf({}, "")));
    ASSERT_TRUE(folder.write("not.pdf", "%PDF-1.4 but nothing else"));
    // The two outcomes must stay distinct: a dictionary with no entries is still found, whereas no
    // dictionary means no result.
    EXPECT_EQ(DocumentInfo::read(folder.file("empty-info.pdf")), Found());
    EXPECT_EQ(DocumentInfo::read(folder.file("no-info.pdf")), std::nullopt);
    EXPECT_EQ(DocumentInfo::read(folder.file("not.pdf")), std::nullopt);
    EXPECT_EQ(DocumentInfo::read(folder.file("missing.pdf")), std::nullopt);
}

TEST(DocumentInfoTest, ReadsThroughCompressedObjectsAndRefusesPasswords)
{
    const QString qpdf = test::findTool("qpdf");
    if (qpdf.isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    test::TempFolder folder;
    // qpdf returns a non-zero code even for a file it only had to repair, so the offsets written
    // by pdf() must be right for the runs below to return 0.
    ASSERT_TRUE(folder.write("plain.pdf", pdf({ fullInfo }, "/Info 4 0 R ")));
    // Object streams put the dictionary inside a compressed stream and the
    // trailer into a cross-reference stream.
    ASSERT_EQ(QProcess::execute(qpdf,
                  { "--object-streams=generate", "--compress-streams=y", folder.file("plain.pdf"),
                      folder.file("packed.pdf") }),
        0);
    // Shows that the title is no longer readable in the raw bytes; otherwise the next read could
    // succeed without unpacking anything.
    ASSERT_FALSE(folder.read("packed.pdf").contains("Harbour"));
    const std::optional<Found> packed = DocumentInfo::read(folder.file("packed.pdf"));
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->title, "Harbour survey");
    EXPECT_EQ(packed->created, "D:20240102030405+01'00'");

    ASSERT_EQ(QProcess::execute(qpdf,
                  { "--encrypt", "secret", "owner", "256", "--", folder.file("plain.pdf"),
                      folder.file("locked.pdf") }),
        0);
    // No password is passed to read, so a file that needs one to open gives no result instead of a
    // partly filled one.
    EXPECT_EQ(DocumentInfo::read(folder.file("locked.pdf")), std::nullopt);
}

TEST(DocumentInfoTest, FromTidiesEveryText)
{
    // Text of white space alone becomes std::nullopt, not an empty string, and empty list items
    // disappear. The fifth argument wins over the sixth for software unless it is blank.
    const Found found = DocumentInfo::from(QString(" \n"), QString("One;;Two ; "), std::nullopt,
        QString(" a ;\tb\n; "), QString(" Maker "), QString("Ignored"), QString(" D:2024 "), std::nullopt);
    EXPECT_EQ(found.title, std::nullopt);
    EXPECT_EQ(found.authors, QStringList({ "One", "Two" }));
    EXPECT_EQ(found.subject, std::nullopt);
    EXPECT_EQ(found.keywords, QStringList({ "a", "b" }));
    EXPECT_EQ(found.software, "Maker");
    EXPECT_EQ(found.created, "D:2024");
    EXPECT_EQ(found.modified, std::nullopt);
    EXPECT_EQ(DocumentInfo::from({}, {}, {}, {}, {}, {}, {}, {}), Found());
}
