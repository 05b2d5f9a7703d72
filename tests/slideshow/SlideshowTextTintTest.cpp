/*
 * Checks the colour and the star text used for a slideshow caption.
 */
#include "slideshow/SlideshowTextTint.h"

#include <QString>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(SlideshowTextTint, LabelColourWinsOverTheOverlayColour)
{
    const QColor white(Qt::white);
    EXPECT_EQ(SlideshowTextTint::tint(LabelColor::yellow, white), QColor(240, 240, 0));
    EXPECT_EQ(SlideshowTextTint::tint(LabelColor::grey, white), QColor(155, 155, 155));
    // Without a label the overlay colour passes through, its alpha of 40 included.
    EXPECT_EQ(SlideshowTextTint::tint(std::nullopt, QColor(10, 20, 30, 40)), QColor(10, 20, 30, 40));
}

TEST(SlideshowTextTint, AlwaysFiveStars)
{
    // Ratings are held to 0 to 5, so 7 fills all five stars and -1 fills none; no rating looks the
    // same as 0.
    const QList<QPair<std::optional<qint64>, QString>> cases {
        { 7, QStringLiteral("\u2605\u2605\u2605\u2605\u2605") },
        { 3, QStringLiteral("\u2605\u2605\u2605\u2606\u2606") },
        { -1, QStringLiteral("\u2606\u2606\u2606\u2606\u2606") },
        { std::nullopt, QStringLiteral("\u2606\u2606\u2606\u2606\u2606") },
    };
    for (const auto& [rating, text] : cases)
        EXPECT_EQ(SlideshowTextTint::stars(rating), text);
}

} // namespace
} // namespace vt
