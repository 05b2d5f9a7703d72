#include "metadata/MediaFormats.h"

#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace vt {
namespace {

// The types the desktop entry opens, as its MimeType key lists them.
QStringList entryTypes()
{
    QFile entry(QStringLiteral(VT_DESKTOP_ENTRY));
    if (!entry.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith("MimeType="))
            return QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
    return {};
}

// The desktop offers the program in "Open With" only for the concrete types
// its entry lists: a pattern such as image/* is registered for no file.
TEST(DesktopEntryTypesTest, TheEntryListsTheConcreteTypeOfEveryMediaFileTheProgramReads)
{
    const QStringList listed = entryTypes();
    ASSERT_FALSE(listed.isEmpty()) << VT_DESKTOP_ENTRY;
    const QMimeDatabase database;
    ASSERT_FALSE(database.mimeTypesForFileName(QStringLiteral("x.jpg")).isEmpty()) << "no type database";
    const QSet<QString> types(listed.cbegin(), listed.cend());
    for (const QString& type : listed) {
        EXPECT_FALSE(type.contains(u'*')) << type.toStdString();
        EXPECT_TRUE(type == QStringLiteral("application/x-vantorelle-catalog")
            || database.mimeTypeForName(type).isValid())
            << type.toStdString() << " is no type of the system's database";
    }
    // Every photo, RAW photo, video, audio file, design file, model and PDF
    // whose extension the system's database knows: one of its types is listed.
    const MediaFormats::Extensions read = MediaFormats::imageExtensions() | MediaFormats::videoExtensions()
        | MediaFormats::audioExtensions() | MediaFormats::modelExtensions() | MediaFormats::designExtensions()
        | MediaFormats::Extensions { QStringLiteral("pdf") };
    for (const QString& extension : read) {
        const QList<QMimeType> candidates = database.mimeTypesForFileName(QStringLiteral("x.") + extension);
        if (candidates.isEmpty())
            continue;
        bool covered = false;
        for (const QMimeType& candidate : candidates)
            covered = covered || types.contains(candidate.name());
        EXPECT_TRUE(covered) << "." << extension.toStdString() << " (" << candidates.first().name().toStdString()
                             << ") is not in the entry";
    }
    // Plain texts and office files are read too, but the program is no place to open them.
    EXPECT_FALSE(types.contains(QStringLiteral("text/plain")));
}

} // namespace
} // namespace vt
