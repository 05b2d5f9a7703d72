/*
 * Doubles ampersands in a copy, so a second pass quadruples them.
 */
#include "platform/MenuText.h"

namespace vt::MenuText {

QString escaped(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return shown;
}

} // namespace vt::MenuText
