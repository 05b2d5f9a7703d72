#include "media/MediaWords.h"

namespace vt::MediaWords {

QString noSelection()
{
    return QStringLiteral("No Selection");
}

QString videoCannotPlay()
{
    return QStringLiteral("This video cannot be played in Vantorelle. Right-click and choose "
                          "\u201COpen With\u201D to play it in another app.");
}

QString documentNoPicture(const QString& typeName)
{
    return typeName
        + QStringLiteral(
            ": no picture. Right-click and choose \u201COpen With\u201D to open it in another app.");
}

QString audioCannotPlay()
{
    return QStringLiteral("This audio file cannot be played in Vantorelle. Right-click and choose "
                          "\u201COpen With\u201D to play it in another app.");
}

QString audioDriveNotConnected(const QString& driveName)
{
    return QStringLiteral("This audio file is on the drive \u201C") + driveName
        + QStringLiteral("\u201D, which is not connected. Connect the drive to play it.");
}

QString audio()
{
    return QStringLiteral("Audio");
}

QString play()
{
    return QStringLiteral("Play");
}

QString pause()
{
    return QStringLiteral("Pause");
}

QString playPauseTip()
{
    return QStringLiteral("Play / Pause (Space)");
}

QString mute()
{
    return QStringLiteral("Mute");
}

QString unmute()
{
    return QStringLiteral("Unmute");
}

QString volume()
{
    return QStringLiteral("Volume");
}

QString clockPlaceholder()
{
    return QStringLiteral("\u2013:\u2013\u2013");
}

} // namespace vt::MediaWords
