#pragma once

#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"

#include <QLocale>

namespace vt::test {

// English number formats for the life of the object.
struct EnglishLocale {
    EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() { QLocale::setDefault(QLocale::system()); }
};

} // namespace vt::test
