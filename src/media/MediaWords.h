#pragma once

#include <QString>

namespace vt {

// The media view's user texts.
namespace MediaWords {

QString noSelection();
QString videoCannotPlay();
// "<type name>: no picture. …"
QString documentNoPicture(const QString& typeName);
QString audioCannotPlay();
// An audio file whose drive is not connected now.
QString audioDriveNotConnected(const QString& driveName);
QString audio();
QString play();
QString pause();
QString playPauseTip();
// A video's sound controls.
QString mute();
QString unmute();
QString volume();
// "–:––": a time that is not a number.
QString clockPlaceholder();

} // namespace MediaWords
} // namespace vt
