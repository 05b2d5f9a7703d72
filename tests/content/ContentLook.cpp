// Shows a catalog window's content with stand-in views, for a look under a
// virtual display: tests/content/ContentLook [grid|list|media].
#include "content/ui/ContentView.h"
#include "library/ImageLibrary.h"
#include "platform/ui/CommandRouter.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

using namespace vt;

namespace {

// Gives a centred label on a filled background. Without autoFillBackground the palette's Window
// colour would not be painted. The label has no parent yet; the caller passes it on to the content
// view.
QLabel* standIn(const QString& text, const QColor& colour)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

// The library is declared before the window and so outlives it, as the content view is built on a
// reference to it.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ImageLibrary library;
    QList<ImageAsset> items;
    for (int i = 0; i < 120; ++i) {
        ImageAsset item(QUuid::createUuid(),
            QStringLiteral("/home/me/Pictures/Trip/IMG_%1.jpg").arg(1000 + i), QStringLiteral("jpg"),
            std::nullopt, std::nullopt, i == 7 ? MediaKind::video : MediaKind::image);
        // The first test wins, so item 0 is red although 0 is divisible by 5; blue starts at item
        // 5.
        if (i < 3)
            item.setLabel(LabelColor::red);
        else if (i % 5 == 0)
            item.setLabel(LabelColor::blue);
        items.append(item);
    }
    library.hasChosenFolder = true;
    library.assets.set(items);
    // Hides the red items 0 to 2 by class and item 5 by its id. The selected items 10 and 11 are
    // in neither set.
    library.hiddenLabelClasses.set({ 1 });
    library.individuallyHiddenIDs.set({ items[5].id() });
    library.selectedIDs.set({ items[10].id(), items[11].id() });
    library.thumbnailSize.set(160);
    ImageLibrary::IDSet matches;
    for (int i = 0; i < 100; ++i)
        matches.insert(items[i].id());
    library.findMatches = matches;
    library.findText.set(QStringLiteral("  beach OR sunset\n"));
    // Comes after the items, the hidden sets and the matches are in place, so that the displayed
    // items are worked out from all of them.
    library.recomputeDisplayed();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Any other word, "grid" and "busy" among them, leaves the library's initial view mode.
    if (mode == QLatin1String("list"))
        library.viewMode.set(ViewMode::list);
    else if (mode == QLatin1String("media"))
        library.viewMode.set(ViewMode::media);

    // Shows an add under way, with one item selected instead of two.
    if (mode == QLatin1String("busy")) {
        library.selectedIDs.set({ items[12].id() });
        library.isScanning.set(true);
        library.addStage.set(AddStage::finding);
        library.addFound.set(4321);
    }

    QMainWindow window;
    auto* content = new ContentView(library);
    content->setGridView(standIn(QStringLiteral("Grid view"), QColor(220, 232, 245)));
    content->setListView(standIn(QStringLiteral("List view"), QColor(230, 245, 220)));
    content->setMediaView(standIn(QStringLiteral("Media view"), QColor(40, 40, 40)));
    content->setInfoPane(standIn(QStringLiteral("Info pane"), QColor(245, 240, 225)));
    window.setCentralWidget(content);
    window.resize(1300, 800);
    window.show();
    return app.exec();
}
