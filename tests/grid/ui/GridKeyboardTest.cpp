#include "grid/ui/GridKeyboard.h"

#include "GridFixture.h"

#include <QKeyEvent>

using namespace vt;
using namespace vt::gridtest;

namespace {

// What keys do in the grid.
class GridKeyboardTest : public GridFixture { };

} // namespace

TEST_F(GridKeyboardTest, DigitsSetLabelsAndRatings)
{
    make(10);
    // Option-3 with nothing selected is taken and does nothing; 3 alone is not taken.
    QKeyEvent alt3(QEvent::KeyPress, Qt::Key_3, Qt::AltModifier, QStringLiteral("3"));
    QApplication::sendEvent(view.get(), &alt3);
    EXPECT_TRUE(alt3.isAccepted());
    QKeyEvent plain3(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
    QApplication::sendEvent(view.get(), &plain3);
    EXPECT_FALSE(plain3.isAccepted());

    library.syncSelectionFromGrid(ids({ 2, 3 }), id(2));
    QTest::keyClick(view.get(), Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(at(2).label(), LabelColor::pink);
    EXPECT_EQ(at(3).label(), LabelColor::pink);
    key(Qt::Key_0);
    EXPECT_EQ(at(2).label(), std::nullopt);
    QTest::keyClick(view.get(), Qt::Key_4, Qt::AltModifier);
    EXPECT_EQ(library.effectiveRating(at(3)), 4);
}
