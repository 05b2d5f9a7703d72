/*
 * Supplies fixed English words for recorded photo values, one function per word, and one composed
 * sentence about several locations. The functions keep no state and look nothing up; choosing the
 * word that fits a code is left to the caller.
 */
#include "library/ValueWords.h"

namespace vt::ValueWords {

QString notDefined()
{
    return QStringLiteral("Not defined");
}

QString manual()
{
    return QStringLiteral("Manual");
}

QString programAE()
{
    return QStringLiteral("Program AE");
}

QString aperturePriority()
{
    return QStringLiteral("Aperture priority");
}

QString shutterPriority()
{
    return QStringLiteral("Shutter priority");
}

QString creative()
{
    return QStringLiteral("Creative");
}

QString action()
{
    return QStringLiteral("Action");
}

QString portrait()
{
    return QStringLiteral("Portrait");
}

QString landscape()
{
    return QStringLiteral("Landscape");
}

QString unknown()
{
    return QStringLiteral("Unknown");
}

QString average()
{
    return QStringLiteral("Average");
}

QString centerWeighted()
{
    return QStringLiteral("Center-weighted");
}

QString spot()
{
    return QStringLiteral("Spot");
}

QString multiSpot()
{
    return QStringLiteral("Multi-spot");
}

QString pattern()
{
    return QStringLiteral("Pattern");
}

QString partial()
{
    return QStringLiteral("Partial");
}

QString other()
{
    return QStringLiteral("Other");
}

// The text is "Auto"; the function has a longer name because auto is a reserved word in C++.
QString automatic()
{
    return QStringLiteral("Auto");
}

QString oneChipColorArea()
{
    return QStringLiteral("One-chip color area");
}

QString twoChipColorArea()
{
    return QStringLiteral("Two-chip color area");
}

QString threeChipColorArea()
{
    return QStringLiteral("Three-chip color area");
}

QString colorSequentialArea()
{
    return QStringLiteral("Color sequential area");
}

QString trilinear()
{
    return QStringLiteral("Trilinear");
}

QString colorSequentialLinear()
{
    return QStringLiteral("Color sequential linear");
}

QString fired()
{
    return QStringLiteral("Fired");
}

QString didNotFire()
{
    return QStringLiteral("Did not fire");
}

QString forced()
{
    return QStringLiteral("(forced)");
}

QString suppressed()
{
    return QStringLiteral("(suppressed)");
}

// Differs from automatic() in its lower case and its parentheses, so the two cannot stand in for
// each other.
QString flashAuto()
{
    return QStringLiteral("(auto)");
}

QString redEye()
{
    return QStringLiteral("red-eye");
}

QString locationCreatedNote(qsizetype count, const QString& joinedEntries)
{
    // Both values go into one arg() call, which fills the places in a single pass. With two
    // chained calls, a "%2" inside the first inserted text would be taken for a place. The count
    // is written in plain digits, without the user's group separators.
    return QStringLiteral(
        "This file lists %1 \u201Ctaken at\u201D locations (%2). Vantorelle cannot change them.")
        .arg(QString::number(count), joinedEntries);
}

} // namespace vt::ValueWords
