/*
 * Puts picture names of many forms into a PictureNames set and checks that they come back letter
 * for letter, whether or not they look like an id with an extension. Insertion, lookup, removal
 * and clearing are then expected to act as on a plain set of strings.
 */
#include "library/PictureNames.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

TEST(PictureNamesTest, EveryNameComesBackExactlyAsGiven)
{
    // Upper case makes the id differ from its toLower() form below, so both spellings must live
    // side by side.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QStringList names {
        id + QStringLiteral(".jpg"), // the usual form
        id.toLower() + QStringLiteral(".jpg"), // another spelling of the same id is another name
        id + QStringLiteral(".heic"),
        id + QStringLiteral(".JPG"),
        QLatin1Char('{') + id + QStringLiteral("}.jpg"),
        QStringLiteral("00000000-0000-0000-0000-000000000000.jpg"),
        QStringLiteral("holiday.jpg"),
        QStringLiteral("Ünïcødé.jpg"),
        QString(),
    };
    PictureNames set;
    for (const QString& name : names)
        set.insert(name);
    set.insert(names.first()); // twice is once
    // The empty string counts as a name too, and the repeated insert adds nothing.
    EXPECT_EQ(set.size(), names.size());
    EXPECT_EQ(set.toSet(), QSet<QString>(names.cbegin(), names.cend()));
    for (const QString& name : names)
        EXPECT_TRUE(set.contains(name)) << name.toStdString();
    EXPECT_FALSE(set.contains(id + QStringLiteral(".png")));

    // remove returns how many names went, so a second call for the same name gives 0.
    EXPECT_EQ(set.remove(names.first()), 1);
    EXPECT_EQ(set.remove(names.first()), 0);
    EXPECT_FALSE(set.contains(names.first()));
    EXPECT_TRUE(set.contains(names[1])) << "the lower-case spelling stays";
    EXPECT_EQ(set.remove(QStringLiteral("holiday.jpg")), 1);
    EXPECT_EQ(set.size(), names.size() - 2);
    set.clear();
    EXPECT_TRUE(set.isEmpty());
}

} // namespace
