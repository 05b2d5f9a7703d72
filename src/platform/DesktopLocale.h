#pragma once

#include <QString>
#include <QStringList>

namespace vt {

// Which translation of a desktop entry's string (Name[de], Name[pt_BR]) the
// user's language picks, by the Desktop Entry rules: for a locale
// lang_COUNTRY.ENCODING@MODIFIER the keys lang_COUNTRY@MODIFIER,
// lang_COUNTRY, lang@MODIFIER and lang are tried in that order, the encoding
// left out; parts the locale lacks are left out of the keys.
namespace DesktopLocale {

// The keys of one locale, most specific first; none for C and POSIX.
QStringList keys(const QString& locale);

// The keys of the language the desktop reads messages in, as the desktop's
// own library takes it: the colon-separated list of LANGUAGE, else LC_ALL,
// else LC_MESSAGES, else LANG; each locale's keys in turn, each key once.
QStringList fromVariables(
    const QString& language, const QString& lcAll, const QString& lcMessages, const QString& lang);
// The same for this process's environment, read once.
const QStringList& ofRun();

} // namespace DesktopLocale
} // namespace vt
