#include "library/CameraCodes.h"

#include "library/ValueWords.h"

#include <QStringList>

namespace vt::CameraCodes {

QString exposureProgramText(qint64 code)
{
    switch (code) {
    case 0:
        return ValueWords::notDefined();
    case 1:
        return ValueWords::manual();
    case 2:
        return ValueWords::programAE();
    case 3:
        return ValueWords::aperturePriority();
    case 4:
        return ValueWords::shutterPriority();
    case 5:
        return ValueWords::creative();
    case 6:
        return ValueWords::action();
    case 7:
        return ValueWords::portrait();
    case 8:
        return ValueWords::landscape();
    default:
        return QString::number(code);
    }
}

QString meteringText(qint64 code)
{
    switch (code) {
    case 0:
        return ValueWords::unknown();
    case 1:
        return ValueWords::average();
    case 2:
        return ValueWords::centerWeighted();
    case 3:
        return ValueWords::spot();
    case 4:
        return ValueWords::multiSpot();
    case 5:
        return ValueWords::pattern();
    case 6:
        return ValueWords::partial();
    case 255:
        return ValueWords::other();
    default:
        return QString::number(code);
    }
}

QString whiteBalanceText(qint64 code)
{
    switch (code) {
    case 0:
        return ValueWords::automatic();
    case 1:
        return ValueWords::manual();
    default:
        return QString::number(code);
    }
}

QString sensingMethodText(qint64 code)
{
    switch (code) {
    case 1:
        return ValueWords::notDefined();
    case 2:
        return ValueWords::oneChipColorArea();
    case 3:
        return ValueWords::twoChipColorArea();
    case 4:
        return ValueWords::threeChipColorArea();
    case 5:
        return ValueWords::colorSequentialArea();
    case 7:
        return ValueWords::trilinear();
    case 8:
        return ValueWords::colorSequentialLinear();
    default:
        return QString::number(code);
    }
}

QString flashText(qint64 bits)
{
    QStringList words;
    words.append((bits & 0x1) ? ValueWords::fired() : ValueWords::didNotFire());
    switch ((bits >> 3) & 0x3) {
    case 1:
        words.append(ValueWords::forced());
        break;
    case 2:
        words.append(ValueWords::suppressed());
        break;
    case 3:
        words.append(ValueWords::flashAuto());
        break;
    default:
        break;
    }
    if (bits & 0x40)
        words.append(ValueWords::redEye());
    return words.join(QLatin1Char(' '));
}

} // namespace vt::CameraCodes
