#include "find/FindSearchIns.h"

#include "find/FindRecord.h"

#include <QHash>

namespace vt::FindSearchIns {

namespace {

struct Entry {
    const char* raw;
    const char* title;
    std::initializer_list<const char*> keys;
};

const Entry& entry(FindSearchIn choice)
{
    static const Entry entries[] = {
        { "all", "All Fields", {} },
        { "name", "File Name", { "name" } },
        { "folder", "Folder", { "folder" } },
        { "title", "Title", { "title" } },
        { "description", "Description", { "description" } },
        { "keywords", "Keywords", { "keywords" } },
        { "people", "People", { "people" } },
        { "location", "Location",
            { "city", "state", "country", "sublocation", "countrycode", "locationshown" } },
        { "creator", "Creator / Credit", { "creator", "credit" } },
        { "camera", "Camera & Lens", { "camera", "lens" } },
    };
    return entries[int(choice)];
}

} // namespace

QString rawValue(FindSearchIn choice)
{
    return QString::fromLatin1(entry(choice).raw);
}

QString menuTitle(FindSearchIn choice)
{
    return QString::fromUtf8(entry(choice).title);
}

const QList<int>& keys(FindSearchIn choice)
{
    static const QHash<int, QList<int>> table = [] {
        QHash<int, QList<int>> made;
        for (const FindSearchIn c : allCases) {
            QList<int> keys;
            if (c == FindSearchIn::all) {
                for (int i = 0; i < FindRecord::allTextKeys().size(); ++i)
                    keys << i;
            } else {
                for (const char* name : entry(c).keys)
                    keys << FindRecord::textKey(QString::fromLatin1(name));
            }
            made.insert(int(c), keys);
        }
        return made;
    }();
    return *table.constFind(int(choice));
}

} // namespace vt::FindSearchIns
