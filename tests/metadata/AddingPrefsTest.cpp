/*
 * Checks which file extensions the settings let in when files are added, and how those settings
 * are stored. Each test opens a store on a JSON file in its own temporary folder, writes values
 * for some groups, and compares what AddingPrefs computes with sets written out by hand. Those
 * sets are built once and shared by reference between tests. Photos are compared in two parts, the
 * fixed extensions and the remainder, since the remainder differs between machines. The last test
 * also counts the notifications sent when a setting changes.
 */
#include "metadata/AddingPrefs.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace vt;
using MediaFormats::AddGroup;

namespace {

MediaFormats::Extensions set(std::initializer_list<const char*> names)
{
    MediaFormats::Extensions result;
    for (const char* name : names)
        result.insert(QString::fromLatin1(name));
    return result;
}

// The fixed members of each group, written out. Photos also take the RAW
// extensions of the system's type database, which vary from one machine to another.
const MediaFormats::Extensions& photosFixed()
{
    // Built on the first call and kept until the program ends, so callers may hold references or
    // pointers to it, as the groups table further down does with the other lists.
    static const auto s = set({ "jpg", "jpeg", "png", "heic", "gif", "tiff", "tif", "heif", "hif", "webp",
        "psd", "bmp", "jp2", "j2k", "jpf", "jpx", "avif", "tga", "ico", "icns", "exr", "hdr", "svg", "jxl",
        "cr2", "cr3", "nef", "arw", "raf", "orf", "rw2", "pef", "dng" });
    return s;
}
const MediaFormats::Extensions& videos()
{
    static const auto s = set({ "mp4", "mov", "m4v", "3gp", "3g2", "mts", "m2ts", "mpg", "mpeg", "vob", "dv",
        "avi", "mkv", "webm", "wmv", "flv" });
    return s;
}
const MediaFormats::Extensions& audio()
{
    static const auto s = set({ "mp3", "m4a", "m4b", "aac", "wav", "aif", "aiff", "aifc", "flac", "caf",
        "opus", "ogg", "oga", "wma" });
    return s;
}
const MediaFormats::Extensions& documents()
{
    static const auto s = set({ "pdf", "txt", "text", "rtf", "md", "markdown", "html", "htm", "doc", "docx",
        "xls", "xlsx", "ppt", "pptx", "pages", "numbers", "key", "odt", "ods", "odp" });
    return s;
}
const MediaFormats::Extensions& design()
{
    static const auto s = set({ "ai", "eps" });
    return s;
}
const MediaFormats::Extensions& models()
{
    static const auto s = set({ "3mf", "gcode", "bgcode", "usdz", "obj", "stl", "ply" });
    return s;
}

// Only the given group switched on.
MediaFormats::Extensions onlyGroup(AddGroup only)
{
    test::TempFolder folder;
    UserDefaults defaults(folder.file("Defaults.json"));
    // All six groups are written false first because an unset group falls back to its default,
    // which is on for all but documents. The chosen key comes last so that it overwrites its own
    // false. A group added to AddGroup needs its name here too, or its default could leak into the
    // sets of the others.
    for (const char* name : { "photos", "videos", "audio", "documents", "design", "models" })
        defaults.set(QStringLiteral("VT.adding.") + QString::fromLatin1(name), PlistValue(false));
    defaults.set(AddingPrefs::key(only), PlistValue(true));
    return AddingPrefs::addableExtensions(defaults);
}

} // namespace

TEST(AddingPrefsTest, FreshStoreTakesEverythingButDocuments)
{
    test::TempFolder folder;
    UserDefaults defaults(folder.file("Defaults.json"));
    const struct {
        AddGroup group;
        bool on;
    } defaultsTable[] = {
        { AddGroup::photos, true },
        { AddGroup::videos, true },
        { AddGroup::audio, true },
        { AddGroup::documents, false },
        { AddGroup::design, true },
        { AddGroup::models, true },
    };
    for (const auto& row : defaultsTable)
        EXPECT_EQ(AddingPrefs::isOn(row.group, defaults), row.on)
            << AddingPrefs::key(row.group).toStdString();

    // The photo remainder is taken from a second store with only photos on, on the same machine,
    // so both sides of the comparison below hold the same RAW names. The fixed photo list shares
    // no name with the other lists, so subtracting it takes nothing away from them.
    const MediaFormats::Extensions fresh = AddingPrefs::addableExtensions(defaults);
    EXPECT_TRUE(fresh.contains(photosFixed()));
    EXPECT_TRUE(fresh.contains(videos() | audio() | design() | models()));
    EXPECT_FALSE(fresh.intersects(documents()));
    // Nothing but the photo group's machine-dependent RAW extensions is added.
    EXPECT_EQ(fresh - photosFixed(),
        (videos() | audio() | design() | models() | (onlyGroup(AddGroup::photos) - photosFixed())));

    // With photos off, what is left has no machine-dependent part.
    defaults.set("VT.adding.photos", PlistValue(false));
    EXPECT_EQ(AddingPrefs::addableExtensions(defaults), videos() | audio() | design() | models());
}

TEST(AddingPrefsTest, EachGroupAloneTakesExactlyItsExtensions)
{
    const struct {
        AddGroup group;
        const MediaFormats::Extensions* extensions;
    } groups[] = {
        { AddGroup::videos, &videos() },
        { AddGroup::audio, &audio() },
        { AddGroup::documents, &documents() },
        { AddGroup::design, &design() },
        { AddGroup::models, &models() },
    };
    // Equality rather than containment, so an extension leaking in from a group that is off fails
    // just as a lacking one does. Photos cannot be in this table because of their
    // machine-dependent part.
    for (const auto& row : groups)
        EXPECT_EQ(onlyGroup(row.group), *row.extensions) << AddingPrefs::key(row.group).toStdString();

    const MediaFormats::Extensions photos = onlyGroup(AddGroup::photos);
    EXPECT_TRUE(photos.contains(photosFixed()));
    // Whatever the system's RAW types add is written in lower case.
    for (const QString& extension : photos - photosFixed())
        EXPECT_EQ(extension, extension.toLower());
}

TEST(AddingPrefsTest, KeysAndNonBooleanValues)
{
    test::TempFolder folder;
    UserDefaults defaults(folder.file("Defaults.json"));
    EXPECT_EQ(AddingPrefs::key(AddGroup::photos), "VT.adding.photos");
    EXPECT_EQ(AddingPrefs::key(AddGroup::models), "VT.adding.models");

    // A value that is not a boolean leaves the group at its default. Plain truthiness would not
    // explain both results: the number 1 would then switch documents on.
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
    // The callback refers to this test's posted and defaults, so it must not run after the test
    // returns. Its check on photos also holds during the loop below, since photos stay off from
    // the first call on.
    NotificationCenter::shared().observe("VTAddingPrefsChanged", &context, [&](const Notification&) {
        // Posted after the value is stored.
        EXPECT_FALSE(AddingPrefs::isOn(AddGroup::photos, defaults));
        ++posted;
    });
    AddingPrefs::set(AddGroup::photos, false, defaults);
    // The count is already 1 with no event loop run in between, so the notification has to arrive
    // before set returns.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(defaults.object("VT.adding.photos"), PlistValue(false));
    EXPECT_FALSE(AddingPrefs::addableExtensions(defaults).contains("jpg"));

    for (AddGroup group : MediaFormats::allAddGroups())
        AddingPrefs::set(group, false, defaults);
    // One from the first call and one for each of the six groups: 1 + 6 = 7. Photos were already
    // off by then, so storing an unchanged value posts as well.
    EXPECT_EQ(posted, 7);
    EXPECT_TRUE(AddingPrefs::addableExtensions(defaults).isEmpty());
    EXPECT_FALSE(MediaFormats::addable("/p/IMG_1.jpg", AddingPrefs::addableExtensions(defaults)));
}
