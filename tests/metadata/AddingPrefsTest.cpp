#include "metadata/AddingPrefs.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace vt;
using MediaFormats::AddGroup;

TEST(AddingPrefsTest, FreshStoreTakesEverythingButDocuments)
{
    test::TempFolder folder;
    UserDefaults defaults(folder.file("Defaults.json"));
    for (AddGroup group : MediaFormats::allAddGroups())
        EXPECT_EQ(AddingPrefs::isOn(group, defaults), group != AddGroup::documents);
    const MediaFormats::Extensions expected = MediaFormats::imageExtensions()
        | MediaFormats::videoExtensions() | MediaFormats::audioExtensions() | MediaFormats::designExtensions()
        | MediaFormats::modelExtensions();
    EXPECT_EQ(AddingPrefs::addableExtensions(defaults), expected);
    EXPECT_FALSE(AddingPrefs::addableExtensions(defaults).contains("pdf"));
}

TEST(AddingPrefsTest, KeysAndNonBooleanValues)
{
    test::TempFolder folder;
    UserDefaults defaults(folder.file("Defaults.json"));
    EXPECT_EQ(AddingPrefs::key(AddGroup::photos), "VT.adding.photos");
    EXPECT_EQ(AddingPrefs::key(AddGroup::models), "VT.adding.models");

    defaults.set("VT.adding.photos", PlistValue("off"));
    defaults.set("VT.adding.documents", PlistValue(1));
    EXPECT_TRUE(AddingPrefs::isOn(AddGroup::photos, defaults));
    EXPECT_FALSE(AddingPrefs::isOn(AddGroup::documents, defaults));
    defaults.set("VT.adding.documents", PlistValue(true));
    EXPECT_TRUE(AddingPrefs::isOn(AddGroup::documents, defaults));
    defaults.set("VT.adding.videos", PlistValue(false));
    EXPECT_FALSE(AddingPrefs::isOn(AddGroup::videos, defaults));
}

TEST(AddingPrefsTest, SetStoresAndPostsTheChange)
{
    test::TempFolder folder;
    UserDefaults defaults(folder.file("Defaults.json"));
    int posted = 0;
    QObject context;
    NotificationCenter::shared().observe("VTAddingPrefsChanged", &context, [&](const Notification&) {
        // Posted after the value is stored.
        EXPECT_FALSE(AddingPrefs::isOn(AddGroup::photos, defaults));
        ++posted;
    });
    AddingPrefs::set(AddGroup::photos, false, defaults);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(defaults.object("VT.adding.photos"), PlistValue(false));
    EXPECT_FALSE(AddingPrefs::addableExtensions(defaults).contains("jpg"));

    for (AddGroup group : MediaFormats::allAddGroups())
        AddingPrefs::set(group, false, defaults);
    EXPECT_EQ(posted, 7);
    EXPECT_TRUE(AddingPrefs::addableExtensions(defaults).isEmpty());
    EXPECT_FALSE(MediaFormats::addable("/p/IMG_1.jpg", AddingPrefs::addableExtensions(defaults)));
}
