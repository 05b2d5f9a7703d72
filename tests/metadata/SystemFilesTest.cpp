/*
 * Pins the sets of system file names and extensions, and the verdict isSystem gives for names that
 * match by full name, by leading dot or by last extension.
 */
#include "metadata/SystemFiles.h"

#include <gtest/gtest.h>

using namespace vt;

TEST(SystemFilesTest, SetsHoldTheirEntries)
{
    // The counts are fixed here, so an entry added to or dropped from a set must be changed here
    // too.
    EXPECT_EQ(SystemFiles::names().size(), 19);
    EXPECT_EQ(SystemFiles::libraryExtensions().size(), 10);
    EXPECT_EQ(SystemFiles::otherAppsExtensions().size(), 19);
    // The entry is in lower case and ends in a carriage return; "Icon" without it is an ordinary
    // name in the cases below.
    EXPECT_TRUE(SystemFiles::names().contains(QStringLiteral("icon\r")));
    EXPECT_TRUE(SystemFiles::otherAppsExtensions().contains(QStringLiteral("vantorelle")));
}

TEST(SystemFilesTest, IsSystem)
{
    // A leading dot is enough, whatever the extension. "xmp" and "app" have no dot, so they are
    // names without an extension and do not match. U+212A, the Kelvin sign, folds to "k", which
    // makes that name equal to "desktop.ini".
    const std::vector<std::pair<QString, bool>> cases {
        { ".DS_Store", true },
        { ".hidden.jpg", true },
        { "Thumbs.db", true },
        { "Icon\r", true },
        { "Icon", false },
        { "$RECYCLE.BIN", true },
        { "lost+found", true },
        { "@eaDir", true },
        { "Photos Library.photoslibrary", true },
        { "Catalog.LRCAT-WAL", true },
        { "IMG_0001.xmp", true },
        { "Trip.vantorelle", true },
        { "IMG_0001.CR2", false },
        { "xmp", false },
        { "app", false },
        { "notes", false },
        { "DESKTOP.INI", true },
        { "Editor.App", true },
        // Only the last extension counts.
        { "x.backup.xmp", true },
        { "Trip.2024.vantorelle", true },
        { "IMG_0001.xmp.jpg", false },
        { "Editor.app.zip", false },
        { "a.lrcat-wal.bak", false },
        // Long names and names beyond ASCII are folded as short ASCII ones are.
        { QString(70, u'N') + QStringLiteral(".XMP"), true },
        { QString(70, u'N') + QStringLiteral(".JPG"), false },
        { QStringLiteral("Ferienh\u00E4user.LRDATA"), true },
        { QStringLiteral("DES\u212ATOP.INI"), true },
        { QStringLiteral("Caf\u00E9.jpg"), false },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(SystemFiles::isSystem(name), expected) << name.toStdString();
}
