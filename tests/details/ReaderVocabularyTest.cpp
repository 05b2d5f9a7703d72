#include "details/ItemReader.h"

#include "library/Vocabulary.h"
#include "support/DetailFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

class ReaderVocabularyTest : public test::DetailFixtureTest { };

// The list values a picture holds become suggestions, keeping a spelling seen first.
TEST_F(ReaderVocabularyTest, ListValuesReadEnterTheVocabulary)
{
    test::TempFolder data;
    test::ScopedEnv home("XDG_DATA_HOME", data.path().toUtf8());
    Vocabulary& vocabulary = Vocabulary::shared();
    vocabulary.add(MetaField::people, QStringLiteral("CARL"));
    const ItemReader::Read read = ItemReader::readMetadataAndLabel(path("photo.jpg"), false, false);
    ASSERT_TRUE(read.metadata && read.metadata->extendedMetadata);
    // Added on the main thread after the read.
    EXPECT_TRUE(vocabulary.allEntries(MetaField::creator).isEmpty());
    ASSERT_TRUE(
        test::waitUntil([&vocabulary] { return !vocabulary.allEntries(MetaField::creator).isEmpty(); }));
    EXPECT_EQ(vocabulary.allEntries(MetaField::creator), QStringList({ "Ann Author" }));
    EXPECT_TRUE(vocabulary.allEntries(MetaField::keywords).contains(QStringLiteral("c")));
    EXPECT_EQ(vocabulary.allEntries(MetaField::people), QStringList({ "CARL" }));
    EXPECT_TRUE(vocabulary.savePending());
    vocabulary.saveAtQuit();
}

} // namespace
} // namespace vt
