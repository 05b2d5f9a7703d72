/*
 * Checks that an assignment argument is split into tag and value, and that non-empty values are
 * moved out of a command into numbered files which the arguments then name. Arguments that are no
 * plain assignment stay unchanged and in their place.
 */
#include "metadata/EmbedValueFiles.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace vt;
using vt::test::TempFolder;

namespace {

TEST(EmbedValueFilesTest, AssignmentsOfPlainTagNames)
{
    using Pair = std::optional<std::pair<QString, QString>>;
    EXPECT_EQ(EmbedValueFiles::assignment(QStringLiteral("-XMP-dc:Title=Hello")),
        Pair({ QStringLiteral("-XMP-dc:Title"), QStringLiteral("Hello") }));
    EXPECT_EQ(EmbedValueFiles::assignment(QStringLiteral("-XMP-tiff:Orientation#=6")),
        Pair({ QStringLiteral("-XMP-tiff:Orientation#"), QStringLiteral("6") }));
    // The first equals sign splits, so a value may contain more of them.
    EXPECT_EQ(EmbedValueFiles::assignment(QStringLiteral("-Title=a=b")),
        Pair({ QStringLiteral("-Title"), QStringLiteral("a=b") }));
    // An empty value still makes an assignment, unlike "-Title" without the equals sign.
    EXPECT_EQ(EmbedValueFiles::assignment(QStringLiteral("-Title=")),
        Pair({ QStringLiteral("-Title"), QString() }));
    // Refused are the other operators, a missing dash or equals sign, a name that is empty or only
    // "#", and names with a space or a non-ASCII letter.
    for (const char* other : { "-Keywords+=cat", "-Keywords-=cat", "-Title^=", "-Title<=file.txt", "-Title",
             "Title=x", "-=x", "-#=x", "-Ti tle=x", "-T\u00eftle=x" })
        EXPECT_EQ(EmbedValueFiles::assignment(QString::fromUtf8(other)), Pair()) << other;
}

TEST(EmbedValueFilesTest, ExternalizeMovesNonEmptyValuesIntoFiles)
{
    TempFolder folder;
    const QStringList out = EmbedValueFiles::externalize(
        { QStringLiteral("-A=1"), QStringLiteral("-B="), QStringLiteral("-C=two\nlines"),
            QStringLiteral("-q"), QStringLiteral("/photos/x.jpg") },
        folder.path());
    // The numbers count files, not arguments: "-B=" has nothing to move and uses no number, so the
    // value of -C lands in value-2.txt.
    const QString one = folder.file(QStringLiteral("value-1.txt"));
    const QString two = folder.file(QStringLiteral("value-2.txt"));
    EXPECT_EQ(out,
        (QStringList { QStringLiteral("-A<=") + one, QStringLiteral("-B="), QStringLiteral("-C<=") + two,
            QStringLiteral("-q"), QStringLiteral("/photos/x.jpg") }));
    EXPECT_EQ(folder.read(QStringLiteral("value-1.txt")), QByteArray("1"));
    EXPECT_EQ(folder.read(QStringLiteral("value-2.txt")), QByteArray("two\nlines"));
}

TEST(EmbedValueFilesTest, ExternalizeNeverOverwritesAndThrows)
{
    TempFolder folder;
    // The name the first value would get is already taken, which has to end in an error with the
    // old content intact.
    folder.write(QStringLiteral("value-1.txt"), "kept");
    EXPECT_THROW(
        EmbedValueFiles::externalize({ QStringLiteral("-A=1") }, folder.path()), EmbedValueFiles::WriteError);
    EXPECT_EQ(folder.read(QStringLiteral("value-1.txt")), QByteArray("kept"));
    EXPECT_THROW(
        EmbedValueFiles::externalize({ QStringLiteral("-A=1") }, folder.file(QStringLiteral("missing"))),
        EmbedValueFiles::WriteError);
}

} // namespace
