#include "CatalogRoad.h"

#include "filecheck/FileCheckRun.h"
#include "filestate/FileNote.h"
#include "library/ImageLibrary.h"
#include "support/DesktopTrash.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::shownAlert;

// What the window tells of changes made outside, each batch in its own words,
// counted from what happened since the last notice.
class OutsideChangeNoticesTest : public test::CatalogRoad {
protected:
    // The alert's text once it shows; it is then answered.
    QString nextAlert()
    {
        if (!test::waitUntil([] { return shownAlert() != nullptr; }))
            return QString();
        QMessageBox* box = shownAlert();
        const QString text = box->text();
        box->buttons().first()->click();
        return text;
    }
};

TEST_F(OutsideChangeNoticesTest, FourFilesGoneAtOnceAreToldAsFour)
{
    const ImageLibrary::Items items = photos(folder,
        { QStringLiteral("Café de Flore.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
            QStringLiteral("d.jpg"), QStringLiteral("kept.jpg") });
    open(items, folder);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(QFile::remove(items.at(i).path()));
    EXPECT_EQ(nextAlert(), QStringLiteral("4 files cannot be found: moved or deleted outside Vantorelle"));
    ASSERT_TRUE(test::waitUntil([&] { return library().missingIDs->size() == 4 && settled(); }));
    EXPECT_FALSE(library().missingIDs->contains(items.at(4).id()));
}

// Files put back from the desktop's Trash were told on the status line, and
// the user's own Undo puts nothing back outside: a different picture copied
// over a file afterwards is told alone, as a file replaced.
TEST_F(OutsideChangeNoticesTest, AnotherPictureCopiedOverAFileIsToldAloneAsReplaced)
{
    const ImageLibrary::Items items
        = photos(folder, { QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg") });
    const ImageAsset& c = items.at(2);
    const QString other = home.file(QStringLiteral("other.jpg"));
    test::makePhoto(other, Qt::darkYellow, "2025:08:09 16:30:00");
    open(items, folder);

    // Two files put in the Trash and put back from the desktop's Trash.
    library().selectedIDs.set({ items.at(0).id(), items.at(1).id() });
    answerNext(QStringLiteral("Move to Trash"));
    perform(QStringLiteral("moveToTrash:"));
    ASSERT_TRUE(test::waitUntil([&] { return library().assets->size() == 1; }));
    for (int i = 0; i < 2; ++i) {
        const std::optional<QString> trashed
            = test::DesktopTrash::whereTrashed(items.at(i).path(), home.file(QStringLiteral("Trash")));
        ASSERT_TRUE(trashed);
        ASSERT_EQ(test::DesktopTrash::restore(*trashed), std::nullopt);
    }
    ASSERT_TRUE(test::waitUntil([&] { return library().assets->size() == 3 && settled(); }));
    EXPECT_EQ(shownAlert(), nullptr) << "told on the status line";

    // The user's own Move to Trash and its Undo.
    library().selectedIDs.set({ items.at(0).id() });
    answerNext(QStringLiteral("Move to Trash"));
    perform(QStringLiteral("moveToTrash:"));
    ASSERT_TRUE(test::waitUntil([&] { return library().assets->size() == 2; }));
    perform(QStringLiteral("undoLastAction:"));
    ASSERT_TRUE(test::waitUntil([&] { return library().assets->size() == 3 && settled(); }));
    const qsizetype told = statuses.size();

    // cp other.jpg c.jpg: the file keeps its number.
    const quint64 number = test::inodeOf(c.path());
    {
        QFile over(c.path());
        ASSERT_TRUE(over.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(over.write(home.read(QStringLiteral("other.jpg"))), QFileInfo(other).size());
    }
    ASSERT_EQ(test::inodeOf(c.path()), number);
    EXPECT_EQ(nextAlert(), QString::fromUtf8("“c.jpg” replaced outside Vantorelle"));
    ASSERT_TRUE(test::waitUntil([&] { return library().changedIDs->contains(c.id()) && settled(); }));
    EXPECT_FALSE(library().fileNotes->contains(c.id()));
    EXPECT_EQ(statuses.mid(told).filter(QStringLiteral("put back")), QStringList());
}

} // namespace
} // namespace vt
