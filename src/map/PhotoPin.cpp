#include "map/PhotoPin.h"

#include <QLocale>

namespace vt {

QString PhotoPin::key() const
{
    return id.toString(QUuid::WithoutBraces).toUpper() + u'|'
        + QString::number(latitude, 'g', QLocale::FloatingPointShortest) + u'|'
        + QString::number(longitude, 'g', QLocale::FloatingPointShortest);
}

} // namespace vt
