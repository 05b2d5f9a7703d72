#include "grid/ui/TilePictures.h"

#include "GridFixture.h"

using namespace vt;
using namespace vt::gridtest;

namespace {

// The pictures the tiles ask for.
class TilePicturesTest : public GridFixture { };

} // namespace

TEST_F(TilePicturesTest, OnlyTilesInViewAskForPictures)
{
    make(100000, QSize(1200, 800));
    view->viewport()->repaint();
    QCoreApplication::processEvents();
    const int perScreen = view->columnCount() * (800 / int(view->itemSize().height()) + 2);
    EXPECT_GT(view->pictureRequests(), 0);
    EXPECT_LE(view->pictureRequests(), perScreen);
    key(Qt::Key_End);
    view->viewport()->repaint();
    EXPECT_LE(view->pictureRequests(), 2 * perScreen);
}
