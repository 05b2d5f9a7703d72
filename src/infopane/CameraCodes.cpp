/*
 * Turns the numeric codes that cameras write into words for the info pane. Four of the functions
 * look up one code and fall back to its plain number, so an unlisted code still shows something.
 * The flash value is a set of bits instead, and its words are collected one after another and
 * joined by spaces.
 */
#include "infopane/CameraCodes.h"

#include "infopane/InfoPaneWords.h"

#include <QStringList>

namespace vt::CameraCodes {

QString exposureProgramText(qint64 code)
{
    switch (code) {
    case 0:
        return InfoPaneWords::notDefined();
    case 1:
        return InfoPaneWords::manual();
    case 2:
        return InfoPaneWords::programAE();
    case 3:
        return InfoPaneWords::aperturePriority();
    case 4:
        return InfoPaneWords::shutterPriority();
    case 5:
        return InfoPaneWords::creative();
    case 6:
        return InfoPaneWords::action();
    case 7:
        return InfoPaneWords::portrait();
    case 8:
        return InfoPaneWords::landscape();
    default:
        return QString::number(code);
    }
}

QString meteringText(qint64 code)
{
    switch (code) {
    case 0:
        return InfoPaneWords::unknown();
    case 1:
        return InfoPaneWords::average();
    case 2:
        return InfoPaneWords::centerWeighted();
    case 3:
        return InfoPaneWords::spot();
    case 4:
        return InfoPaneWords::multiSpot();
    case 5:
        return InfoPaneWords::pattern();
    case 6:
        return InfoPaneWords::partial();
    // This code stands apart from the run 0 to 6; anything between, such as 7, shows as its
    // number.
    case 255:
        return InfoPaneWords::other();
    default:
        return QString::number(code);
    }
}

QString whiteBalanceText(qint64 code)
{
    switch (code) {
    case 0:
        return InfoPaneWords::automatic();
    case 1:
        return InfoPaneWords::manual();
    default:
        return QString::number(code);
    }
}

QString sensingMethodText(qint64 code)
{
    // The codes start at 1 and leave out 6, so 0 and 6 show as "0" and "6".
    switch (code) {
    case 1:
        return InfoPaneWords::notDefined();
    case 2:
        return InfoPaneWords::oneChipColorArea();
    case 3:
        return InfoPaneWords::twoChipColorArea();
    case 4:
        return InfoPaneWords::threeChipColorArea();
    case 5:
        return InfoPaneWords::colorSequentialArea();
    case 7:
        return InfoPaneWords::trilinear();
    case 8:
        return InfoPaneWords::colorSequentialLinear();
    default:
        return QString::number(code);
    }
}

QString flashText(qint64 bits)
{
    // Bit 0 tells whether the flash fired, bits 3 and 4 hold the mode and bit 6 red-eye reduction.
    // For 0x59 that gives fired, then (0x59 >> 3) & 3 = 3 for auto, then red-eye; 0x10 gives did
    // not fire and suppressed.
    QStringList words;
    words.append((bits & 0x1) ? InfoPaneWords::fired() : InfoPaneWords::didNotFire());
    switch ((bits >> 3) & 0x3) {
    case 1:
        words.append(InfoPaneWords::forced());
        break;
    case 2:
        words.append(InfoPaneWords::suppressed());
        break;
    case 3:
        words.append(InfoPaneWords::flashAuto());
        break;
    // Mode 0 adds no word. Bits 1, 2 and 5 are not read, so 0x1 and 0x7 give the same text.
    default:
        break;
    }
    if (bits & 0x40)
        words.append(InfoPaneWords::redEye());
    return words.join(QLatin1Char(' '));
}

} // namespace vt::CameraCodes
