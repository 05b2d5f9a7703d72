/*
 * Switches the application to Qt's Fusion style and gives it a fixed dark palette, whatever
 * colours the desktop uses.
 */
#include "app/ui/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace vt::Appearance {

void applyDark(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2d);
    const QColor base(0x1e, 0x1e, 0x20);
    const QColor text(0xe8, 0xe8, 0xea);
    const QColor disabledText(0x80, 0x80, 0x84);
    const QColor accent(0x2f, 0x7c, 0xf6);
    // A colour set without a group applies to the active, inactive and disabled groups alike. The
    // Disabled entries further down therefore have to come after these, or they would be
    // overwritten.
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x28));
    p.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3c));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3c));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    // The accent's brightness is 0xf6, or 246; 130 percent of it is about 320, past the limit of
    // 255. Qt caps it there and takes the excess off the saturation, which gives a paler blue.
    p.setColor(QPalette::Link, accent.lighter(130));
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    // Disabled menu text is drawn over a shadow in this colour; on a dark window
    // a light shadow reads as a blur.
    p.setColor(QPalette::Disabled, QPalette::Light, window);
    app.setPalette(p);
}

} // namespace vt::Appearance
