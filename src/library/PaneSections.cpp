#include "library/PaneSections.h"

namespace vt::PaneSections {

QString mediaInfo()
{
    return QStringLiteral("Media Info");
}

QString photoExif()
{
    return QStringLiteral("Photo EXIF");
}

QString annotations()
{
    return QStringLiteral("Annotations");
}

QString people()
{
    return QStringLiteral("People");
}

QString keywords()
{
    return QStringLiteral("Keywords");
}

QString categories()
{
    return QStringLiteral("Categories");
}

QString scenes()
{
    return QStringLiteral("Scenes");
}

QString subjectCodes()
{
    return QStringLiteral("Subject Codes");
}

QString description()
{
    return QStringLiteral("Description");
}

const QStringList& sectionTitles()
{
    static const QStringList titles { mediaInfo(), photoExif(), annotations(), people(), keywords(),
        categories(), scenes(), subjectCodes(), description() };
    return titles;
}

const QSet<QString>& allSectionTitles()
{
    static const QSet<QString> titles(sectionTitles().cbegin(), sectionTitles().cend());
    return titles;
}

} // namespace vt::PaneSections
