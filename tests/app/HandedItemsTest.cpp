/*
 * Launches the application with a catalog, a folder and a loose file, and follows them to the
 * saved catalog on disk. The fixture replaces the beep with a counter and keeps the application's
 * real way of adding items. The test makes pictures of known sizes, launches, waits until scanning
 * and the reading of details are over, then saves. A separate Python process reads the saved
 * property list, so the result does not rest on the application's own reader. The order matters:
 * saving before the library settles could store items whose details are still pending.
 */
#include "RunningApp.h"
#include "app/FullDiskAccessGate.h"
#include "app/OpenArguments.h"
#include "app/OpenCatalogsList.h"
#include "app/ui/AppDelegate.h"
#include "app/ui/CatalogDocumentController.h"
#include "app/ui/ClosePrompts.h"
#include "app/ui/QuitGate.h"
#include "catalog/Catalog.h"
#include "library/ImageLibrary.h"
#include "platform/UserDefaults.h"
#include "support/SavedCatalog.h"
#include "support/TestSupport.h"
#include "ui/AppWiring.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Reads a saved catalog the way another program would: what each item and
// access root holds, as JSON.
const char* const kReadCatalog = R"(
import json, plistlib, sys
with open(sys.argv[1], 'rb') as f:
    data = plistlib.load(f)
tiles = []
for tile in data.get('tiles', []):
    meta = tile.get('metadata', {})
    extended = meta.get('extendedMetadata', {})
    tiles.append({'path': tile.get('path'), 'width': meta.get('pixelWidth'),
                  'height': meta.get('pixelHeight'), 'pending': bool(meta.get('detailsPending', False)),
                  'make': extended.get('make'), 'model': extended.get('model'),
                  'captured': 'captureDate' in extended})
roots = [root.get('path') for root in data.get('accessRoots', [])]
print(json.dumps({'tiles': tiles, 'roots': roots}))
)";

// The application as launched from a command line naming a catalog, a folder
// and a file, with the system's own add of handed items.
class HandedItemsTest : public test::RunningApp {
protected:
    // Stays at zero when every handed item is accepted.
    int beeps = 0;

    void SetUp() override
    {
        // The environment is adjusted while the delegate is being made, before launch uses it.
        makeDelegate([this](AppDelegate::Environment& environment) {
            environment.beep = [this] { ++beeps; };
            environment.addItems = AppWiring::environment().addItems;
        });
        delegate->hooks().captureReopenList = {};
        delegate->hooks().reopenMissing = {};
    }

    QString emptyCatalog(const QString& name) { return test::savedCatalog(home.file(name)); }

    void picture(const QString& name, QSize size)
    {
        // The format is named in the save call, so it does not depend on the file's suffix. The
        // assertion leaves this helper, not the calling test.
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(home.file(name), "JPEG")) << name.toStdString();
    }

    // Every item of the library holds its details and no pass is left running.
    static bool settled(const ImageLibrary& library, qsizetype expected)
    {
        // The count comes first: an empty library would otherwise pass, since the loop below has
        // nothing to look at.
        if (library.assets->size() != expected || library.scanRunning() != 0 || library.isScanning.get()
            || library.detailsPassActive())
            return false;
        for (const ImageAsset& item : library.assets.get())
            if (!item.metadata() || item.metadata()->detailsPending.value_or(false))
                return false;
        return true;
    }
};

TEST_F(HandedItemsTest, ACommandLineCatalogAndFolderFillTheCatalogWithEveryFileAndItsDetails)
{
    // Both tools are looked up before anything is created, so a machine without them skips the
    // test instead of failing it.
    const QString python = test::findTool(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QString exiftool = test::findTool(QStringLiteral("exiftool"));
    if (exiftool.isEmpty())
        GTEST_SKIP() << "exiftool is not installed";

    emptyCatalog(QStringLiteral("Trip.vantorelle"));
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Photos/Day 2")));
    // Keys are paths relative to the home folder, used both to create the files and to look up the
    // saved items. No two sizes are alike, and c.jpg is taller than wide, so details given to the
    // wrong item or a swapped width and height would show.
    const QHash<QString, QSize> sizes { { QStringLiteral("Photos/a.jpg"), QSize(16, 12) },
        { QStringLiteral("Photos/b.jpg"), QSize(20, 10) },
        { QStringLiteral("Photos/Day 2/c.jpg"), QSize(8, 24) },
        { QStringLiteral("Photos/camera.jpg"), QSize(30, 20) },
        { QStringLiteral("loose.jpg"), QSize(12, 12) } };
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        picture(it.key(), it.value());
    // One picture gets camera tags, and the others serve as the contrast. It is done before launch
    // so the scan reads the finished file, and overwriting in place leaves no backup copy in the
    // scanned folder.
    ASSERT_EQ(
        QProcess::execute(exiftool,
            { QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-Make=Korvath"),
                QStringLiteral("-Model=KV 7"), QStringLiteral("-DateTimeOriginal=2021:06:05 14:30:00"),
                home.file(QStringLiteral("Photos/camera.jpg")) }),
        0);

    // As the shell hands them over: relative, folders completed with a slash.
    const QStringList items = OpenArguments::fromCommandLine(
        { QStringLiteral("Trip.vantorelle/"), QStringLiteral("Photos/"), QStringLiteral("loose.jpg") },
        home.path());
    // The order given is kept and used below: 0 is the catalog, 1 the folder, 2 the loose file.
    ASSERT_EQ(items.size(), 3);
    delegate->launch(items);

    CatalogDocumentController& controller = delegate->controller();
    ASSERT_TRUE(test::waitUntil([&] { return controller.documents().size() == 1; }));
    Catalog* catalog = controller.documents().first();
    EXPECT_EQ(catalog->fileURL(), items.at(0));
    ImageLibrary& library = catalog->library();
    // Five items are expected: four from the folder, including the one in its subfolder, and the
    // loose file.
    ASSERT_TRUE(test::waitUntil([&] { return settled(library, sizes.size()); }))
        << library.assets->size() << " items";
    // Checked again after the adding is done: the folder and file went into the named catalog and
    // opened none of their own.
    EXPECT_EQ(controller.documents().size(), 1);
    EXPECT_EQ(beeps, 0);

    // The loose file is selected; the folder's files are not.
    ASSERT_EQ(library.selectedIDs->size(), 1);
    // Compares two truths for each item, so a selected folder file fails as surely as an
    // unselected loose one.
    for (const ImageAsset& item : library.assets.get())
        EXPECT_EQ(library.selectedIDs->contains(item.id()), item.path() == items.at(2))
            << item.path().toStdString();

    // Two flags tell a finished save from a successful one. A failed save ends the wait at once
    // and is then reported by its own assertion.
    bool saved = false;
    bool savedWell = false;
    catalog->saveDocument([&](bool ok) {
        savedWell = ok;
        saved = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return saved; }));
    ASSERT_TRUE(savedWell);

    QProcess reader;
    // With -c the script is the program text, so the property list's path arrives as sys.argv[1].
    reader.start(python,
        { QStringLiteral("-c"), QString::fromUtf8(kReadCatalog),
            items.at(0) + QStringLiteral("/catalog.plist") });
    ASSERT_TRUE(reader.waitForFinished(30000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();

    const QJsonArray roots = read.value(QStringLiteral("roots")).toArray();
    QStringList rootPaths;
    for (const QJsonValue& root : roots)
        rootPaths << root.toString();
    // The folder must be among the roots; others may stand beside it.
    EXPECT_TRUE(rootPaths.contains(items.at(1))) << rootPaths.join(QStringLiteral(", ")).toStdString();

    const QJsonArray tiles = read.value(QStringLiteral("tiles")).toArray();
    ASSERT_EQ(tiles.size(), sizes.size());
    QStringList listed;
    for (const QJsonValue& value : tiles) {
        const QJsonObject tile = value.toObject();
        const QString path = tile.value(QStringLiteral("path")).toString();
        const QString name = QDir(home.path()).relativeFilePath(path);
        listed << name;
        SCOPED_TRACE(path.toStdString());
        // Stops here for an unknown path, as value() would otherwise hand back a default size to
        // compare with.
        ASSERT_TRUE(sizes.contains(name));
        EXPECT_EQ(tile.value(QStringLiteral("width")).toInt(), sizes.value(name).width());
        EXPECT_EQ(tile.value(QStringLiteral("height")).toInt(), sizes.value(name).height());
        EXPECT_FALSE(tile.value(QStringLiteral("pending")).toBool());
        const bool fromCamera = name == QStringLiteral("Photos/camera.jpg");
        // An absent make is null in the JSON and reads as an empty string, which equals the null
        // QString expected for the other pictures.
        EXPECT_EQ(tile.value(QStringLiteral("make")).toString(),
            fromCamera ? QStringLiteral("Korvath") : QString());
        EXPECT_EQ(
            tile.value(QStringLiteral("model")).toString(), fromCamera ? QStringLiteral("KV 7") : QString());
        // Tells whether a capture date was stored, not which one.
        EXPECT_EQ(tile.value(QStringLiteral("captured")).toBool(), fromCamera);
    }
    // A QHash has no fixed order, so both lists are sorted. Comparing them whole also catches one
    // file listed twice in place of another, which the count of five would let through.
    listed.sort();
    QStringList expected = sizes.keys();
    expected.sort();
    EXPECT_EQ(listed, expected);
}

} // namespace
} // namespace vt
