/*
 * Sends the reveal command for two files that exist and one that does not, and follows it through
 * the file manager call, the alert, the selection and the status line.
 */
#include "window/ui/FilesFlow.h"

#include "CatalogWindowFixture.h"

#include <QFileInfo>

namespace vt {
namespace {

class FilesFlowTest : public windowtest::CatalogWindowFixture { };

TEST_F(FilesFlowTest, ShowInFileManagerRevealsWhatIsThereAndReportsTheRest)
{
    ASSERT_TRUE(folder.write(QStringLiteral("here.jpg"), "x"));
    ASSERT_TRUE(folder.write(QStringLiteral("also.jpg"), "x"));
    const ImageAsset here = test::readItem(folder.file(QStringLiteral("here.jpg")), MediaKind::image);
    const ImageAsset also = test::readItem(folder.file(QStringLiteral("also.jpg")), MediaKind::image);
    // Never written to disk, so this is the 1 of 3 in the alert.
    const ImageAsset gone = test::readItem(folder.file(QStringLiteral("gone.jpg")), MediaKind::image);
    library().assets.set({ here, also, gone });
    library().selectedIDs.set({ here.id(), also.id(), gone.id() });
    QList<QStringList> revealed;
    window->controller().filesFlow().showInFileManager = [&](const QStringList& paths) {
        revealed << paths;
        // Refusing the paths forces the fallback whose status text is checked last.
        return false;
    };
    // The reply the alert will get; it leaves just the file that was not found selected.
    answers = { 1 };
    router.send(QStringLiteral("revealSelectedInFileManager:"));
    const bool done = test::waitUntil([&] { return !alerts.isEmpty(); });
    ASSERT_TRUE(done);
    ASSERT_EQ(revealed.size(), 1);
    // The missing file is left out, and the found ones go in one call.
    EXPECT_EQ(revealed.first(), (QStringList { here.path(), also.path() }));
    EXPECT_EQ(alerts.first().message, QStringLiteral("1 of 3 files could not be located."));
    EXPECT_EQ(library().selectedIDs.get(), ImageLibrary::IDSet { gone.id() });
    // Neither the file manager nor the folder opened: the status line says
    // where the files are.
    const QString where = QStringLiteral("No file manager answered. The 2 files are in ")
        + QFileInfo(here.path()).absolutePath() + u'.';
    // The text may come after the alert, so it is waited for.
    EXPECT_TRUE(test::waitUntil([&] { return window->statusText() == where; }))
        << window->statusText().toStdString();
}

} // namespace
} // namespace vt
