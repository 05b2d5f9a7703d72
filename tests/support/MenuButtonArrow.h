#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QStyle>

namespace vt::test {

// Whether a menu button draws its arrow apart from its title, as it is drawn:
// the rightmost run of inked columns is no wider than an arrow, and at least
// three clear columns part it from the title. (An instant-popup tool button
// draws its arrow over the title's last letter.)
inline bool arrowStandsClear(QAbstractButton* button)
{
    const QImage image = button->grab().toImage();
    // The face is shaded from top to bottom only: each row's own face colour is at its left.
    auto inked = [&](int x) {
        for (int y = 3; y < image.height() - 3; ++y) {
            if (qAbs(image.pixelColor(x, y).lightness() - image.pixelColor(3, y).lightness()) > 60)
                return true;
        }
        return false;
    };
    int right = image.width() - 4;
    while (right > 3 && !inked(right))
        --right;
    int left = right;
    while (left > 3 && inked(left - 1))
        --left;
    int title = left - 1;
    while (title > 3 && !inked(title))
        --title;
    const int arrow = button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
    return right > left && right - left + 1 <= arrow - 4 && left - title > 3;
}

} // namespace vt::test
