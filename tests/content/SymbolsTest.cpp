/*
 * Draws each toolbar symbol as a small icon and looks for the requested colour in its pixels, then
 * checks that an unknown name yields nothing. The view buttons' symbols come from the toolbar
 * model, so a new button is covered without a change here.
 */
#include "content/ui/Symbols.h"
#include "content/ToolbarModel.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(SymbolsTest, EverySymbolOfTheToolbarIsDrawnInItsColour)
{
    QStringList names { "arrow.up.arrow.down", "chevron.up", "chevron.down", "play.fill", "pause.fill",
        "slider.horizontal.3", "speaker.slash.fill", "speaker.wave.2.fill" };
    for (const ToolbarModel::ViewButton& button : ToolbarModel::viewButtons())
        names << button.symbol;
    for (const QString& name : names) {
        ASSERT_TRUE(Symbols::known(name)) << name.toStdString();
        const QIcon icon = Symbols::icon(name, QColor(200, 30, 40));
        const QImage picture = icon.pixmap(16, 16).toImage();
        ASSERT_FALSE(picture.isNull()) << name.toStdString();
        bool inColour = false;
        for (int y = 0; y < picture.height() && !inColour; ++y)
            for (int x = 0; x < picture.width() && !inColour; ++x) {
                const QColor c = picture.pixelColor(x, y);
                // One nearly opaque, clearly red pixel is enough. The bounds are looser than the
                // colour asked for, (200, 30, 40), since smoothed edges blend it.
                inColour = c.alpha() > 200 && c.red() > 150 && c.green() < 80;
            }
        EXPECT_TRUE(inColour) << name.toStdString();
    }
    EXPECT_FALSE(Symbols::known("no.such.symbol"));
    EXPECT_TRUE(Symbols::svg("no.such.symbol", Qt::black).isEmpty());
}

} // namespace
} // namespace vt
