/*
 * Exercises the store of texts a user has entered before, kept per list field in one JSON file and
 * offered again as suggestions. A vocabulary gets a function that yields its file path, and the
 * tests watch whether it is asked at all. Changes gather in memory until an explicit save, a save
 * at quit or a debounce timer writes them, so many tests act, save, and then compare the bytes on
 * disk or open a second vocabulary on the same path. Other tests cover matching, renaming and what
 * happens to a file that cannot be read.
 */
#include "library/Vocabulary.h"

#include "library/ImageLibrary.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::ScopedEnv;
using test::TempFolder;
using test::waitUntil;

// GoogleTest builds a new fixture for each test, so no vocabulary file carries over from one test
// to the next.
class VocabularyTest : public ::testing::Test {
protected:
    QString path() const { return folder.file(QStringLiteral("Vocabulary.json")); }
    std::function<std::optional<QString>()> at() const
    {
        // The path is copied into the closure, so the returned function does not depend on the
        // fixture object.
        const QString p = path();
        return [p] { return std::optional<QString>(p); };
    }
    // Reads the disk, not a vocabulary's memory. A missing or malformed file gives an empty
    // object, so a failed write shows up as absent values.
    QJsonObject stored() const
    {
        return QJsonDocument::fromJson(folder.read(QStringLiteral("Vocabulary.json"))).object();
    }

    TempFolder folder;
};

TEST_F(VocabularyTest, FirstSpellingStaysAndOnlyListFieldsTakeEntries)
{
    Vocabulary vocabulary(at());
    vocabulary.add(MetaField::keywords, QStringLiteral("  Beach \n"));
    EXPECT_TRUE(vocabulary.savePending());
    vocabulary.save();
    // These differ from the first entry only in case and outer whitespace, so they match it and
    // leave its spelling alone.
    for (const char* again : { "beach", "BEACH", "  beach\n" })
        vocabulary.add(MetaField::keywords, QString::fromUtf8(again));
    EXPECT_EQ(vocabulary.allEntries(MetaField::keywords), QStringList({ "Beach" }));

    // A second vocabulary knows "Beach" only from the saved file. Adding a known text must not
    // schedule a write.
    Vocabulary other(at());
    other.add(MetaField::keywords, QStringLiteral("beach"));
    EXPECT_FALSE(other.savePending());
    EXPECT_EQ(other.allEntries(MetaField::keywords), QStringList({ "Beach" }));

    // Another field does nothing and reads nothing.
    bool asked = false;
    // The flag records whether the path was requested, which would be the first step of reading
    // the file.
    Vocabulary untouched([&asked]() -> std::optional<QString> {
        asked = true;
        return std::nullopt;
    });
    for (const MetaField field : { MetaField::caption, MetaField::city, MetaField::label })
        untouched.add(field, QStringLiteral("Paris"));
    // A blank text is dropped before the path is requested, even for a field that takes entries.
    untouched.add(MetaField::keywords, QStringLiteral("  \n "));
    EXPECT_FALSE(asked);
    EXPECT_FALSE(untouched.savePending());
}

TEST_F(VocabularyTest, CanonicalKeys)
{
    // Outer whitespace goes, inner runs become one space, a line break counts as whitespace, and
    // case is folded.
    EXPECT_EQ(Vocabulary::canonicalKey(QStringLiteral("  New   York ")), QStringLiteral("new york"));
    EXPECT_EQ(Vocabulary::canonicalKey(QStringLiteral("NEW\nYork")), QStringLiteral("new york"));
    EXPECT_EQ(Vocabulary::canonicalKey(QStringLiteral(" \t\n")), QString());
}

TEST_F(VocabularyTest, SuggestionsBeginWithThePrefix)
{
    Vocabulary vocabulary(at());
    for (const char* text : { "Sunset", "bear", "Beach", "New  York" })
        vocabulary.add(MetaField::keywords, QString::fromUtf8(text));
    // The entries went in as "bear" then "Beach", so the result is sorted, not in order of entry.
    EXPECT_EQ(vocabulary.suggestions(MetaField::keywords, QStringLiteral("  be")),
        QStringList({ "Beach", "bear" }));
    EXPECT_TRUE(vocabulary.suggestions(MetaField::keywords, QStringLiteral(" \t ")).isEmpty());
    // Line breaks are not trimmed from a prefix, and the stored text is matched as it stands.
    EXPECT_TRUE(vocabulary.suggestions(MetaField::keywords, QStringLiteral("be\n")).isEmpty());
    // The entry holds two spaces and the prefix one, so they differ here even though their
    // canonical keys would agree.
    EXPECT_TRUE(vocabulary.suggestions(MetaField::keywords, QStringLiteral("new y")).isEmpty());
    EXPECT_TRUE(vocabulary.suggestions(MetaField::people, QStringLiteral("be")).isEmpty());

    bool asked = false;
    Vocabulary untouched([&asked]() -> std::optional<QString> {
        asked = true;
        return std::nullopt;
    });
    EXPECT_TRUE(untouched.suggestions(MetaField::keywords, QStringLiteral("  ")).isEmpty());
    EXPECT_FALSE(asked);
}

TEST_F(VocabularyTest, Renames)
{
    Vocabulary vocabulary(at());
    vocabulary.add(MetaField::scenes, QStringLiteral("new york"));
    vocabulary.add(MetaField::scenes, QStringLiteral("Paris"));
    vocabulary.add(MetaField::scenes, QStringLiteral("London"));
    // Old and new text share one canonical key. The rename must respell the entry and not take it
    // for a clash with itself.
    EXPECT_EQ(vocabulary.rename(MetaField::scenes, QStringLiteral("new york"), QStringLiteral("New York")),
        QStringLiteral("New York"));
    // The target already exists in another spelling, so Paris merges into it: the existing
    // "London" is returned and three entries become two.
    EXPECT_EQ(vocabulary.rename(MetaField::scenes, QStringLiteral("Paris"), QStringLiteral("  london ")),
        QStringLiteral("London"));
    EXPECT_EQ(vocabulary.allEntries(MetaField::scenes), QStringList({ "London", "New York" }));
    // An unknown source and a blank target both give nullopt and leave the list as it was.
    EXPECT_EQ(
        vocabulary.rename(MetaField::scenes, QStringLiteral("Rome"), QStringLiteral("Roma")), std::nullopt);
    EXPECT_EQ(
        vocabulary.rename(MetaField::scenes, QStringLiteral("London"), QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(vocabulary.allEntries(MetaField::scenes), QStringList({ "London", "New York" }));
    EXPECT_TRUE(vocabulary.remove(MetaField::scenes, QStringLiteral("LONDON")));
    EXPECT_FALSE(vocabulary.remove(MetaField::scenes, QStringLiteral("London")));
}

TEST_F(VocabularyTest, FileIsWrittenSortedAndReadBack)
{
    {
        Vocabulary vocabulary(at());
        vocabulary.add(MetaField::keywords, QStringLiteral("apple"));
        vocabulary.add(MetaField::keywords, QStringLiteral("Beach"));
        vocabulary.add(MetaField::scenes, QStringLiteral("Outdoor"));
        vocabulary.add(MetaField::people, QStringLiteral("Ann/Bo"));
        vocabulary.save();
    }
    const QJsonObject object = stored();
    // The file's order is case-sensitive: "B" sorts before "a", so Beach precedes apple.
    EXPECT_EQ(object.value("keywords").toVariant().toStringList(), QStringList({ "Beach", "apple" }));
    EXPECT_EQ(object.value("scenes").toVariant().toStringList(), QStringList({ "Outdoor" }));
    // A field without entries gets no member, which is also why an emptied vocabulary saves as a
    // bare object.
    EXPECT_FALSE(object.contains("creator"));
    Vocabulary again(at());
    EXPECT_EQ(again.allEntries(MetaField::people), QStringList({ "Ann/Bo" }));

    // Emptied, it saves the empty object.
    again.remove(MetaField::keywords, QStringLiteral("apple"));
    again.remove(MetaField::keywords, QStringLiteral("beach"));
    again.remove(MetaField::scenes, QStringLiteral("outdoor"));
    again.remove(MetaField::people, QStringLiteral("ann/bo"));
    again.save();
    EXPECT_EQ(folder.read(QStringLiteral("Vocabulary.json")), QByteArray("{}"));
}

TEST_F(VocabularyTest, ReadingSkipsBlanksRepeatsAndOtherMembers)
{
    folder.write(QStringLiteral("Vocabulary.json"),
        R"({"keywords":["a","A","  "],"caption":["x"],"people":[" Ann "]})");
    Vocabulary vocabulary(at());
    EXPECT_EQ(vocabulary.allEntries(MetaField::keywords), QStringList({ "a" }));
    EXPECT_TRUE(vocabulary.allEntries(MetaField::caption).isEmpty());
    // Texts are kept as they were read.
    EXPECT_EQ(vocabulary.allEntries(MetaField::people), QStringList({ " Ann " }));
}

TEST_F(VocabularyTest, AnUnreadableFileIsMovedAsideBeforeTheFirstSave)
{
    // In turn: an array at the top, a string where a list belongs, a foreign member that is not a
    // list, and text that is not JSON. One bad member condemns the whole file, so the third case
    // loses its valid "Beach" too.
    const QList<QByteArray> faulty { "[]", R"({"keywords":"Beach"})", R"({"keywords":["Beach"],"other":3})",
        "{not json" };
    for (const QByteArray& bytes : faulty) {
        SCOPED_TRACE(bytes.toStdString());
        // Both files go before each round; a copy left from the previous round would push the next
        // one to a numbered name.
        QFile::remove(path());
        QFile::remove(path() + QStringLiteral(".unreadable"));
        folder.write(QStringLiteral("Vocabulary.json"), bytes);
        Vocabulary vocabulary(at());
        EXPECT_TRUE(vocabulary.allEntries(MetaField::keywords).isEmpty());
        // Quitting without a change leaves the file alone.
        vocabulary.saveAtQuit();
        EXPECT_EQ(folder.read(QStringLiteral("Vocabulary.json")), bytes);
        vocabulary.add(MetaField::keywords, QStringLiteral("Sea"));
        vocabulary.saveAtQuit();
        EXPECT_FALSE(vocabulary.savePending());
        EXPECT_EQ(folder.read(QStringLiteral("Vocabulary.json.unreadable")), bytes);
        EXPECT_EQ(stored().value("keywords").toVariant().toStringList(), QStringList({ "Sea" }));
    }
    // An older copy kept aside is not replaced.
    folder.write(QStringLiteral("Vocabulary.json"), "[1]");
    // The last round left its copy under ".unreadable", so this file has to take the "-2" name.
    Vocabulary vocabulary(at());
    vocabulary.add(MetaField::keywords, QStringLiteral("Hill"));
    vocabulary.save();
    EXPECT_EQ(folder.read(QStringLiteral("Vocabulary.json.unreadable-2")), QByteArray("[1]"));
    EXPECT_FALSE(folder.read(QStringLiteral("Vocabulary.json.unreadable")).isEmpty());
}

TEST_F(VocabularyTest, ARunThatChangesNothingLeavesTheFile)
{
    // The odd spacing and unsorted entries would not survive a rewrite, so equal bytes show that
    // nothing was written.
    const QByteArray bytes = R"({ "keywords" : [ "b", "a" ] })";
    folder.write(QStringLiteral("Vocabulary.json"), bytes);
    Vocabulary vocabulary(at());
    vocabulary.suggestions(MetaField::keywords, QStringLiteral("a"));
    vocabulary.add(MetaField::keywords, QStringLiteral("A"));
    vocabulary.saveAtQuit();
    EXPECT_EQ(folder.read(QStringLiteral("Vocabulary.json")), bytes);
}

TEST_F(VocabularyTest, AddsInABurstGiveOneWriteASecondAfterTheLast)
{
    Vocabulary vocabulary(at());
    vocabulary.add(MetaField::keywords, QStringLiteral("one"));
    vocabulary.add(MetaField::keywords, QStringLiteral("two"));
    // The condition never holds, so this simply lets 300 ms pass, well short of the one-second
    // delay.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(QFileInfo::exists(path()));
    // Had the countdown run on from the second add, only about 700 ms would remain; more than 900
    // proves a restart.
    vocabulary.add(MetaField::keywords, QStringLiteral("three"));
    // The timer started again with the third add.
    EXPECT_GT(vocabulary.debounceRemaining(), 900);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntil([this] { return QFileInfo::exists(path()); }));
    // The clock starts slightly after the third add, so the bound stays below the full second.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(stored().value("keywords").toVariant().toStringList().size(), 3);
}

} // namespace
} // namespace vt
