#include "details/ItemReader.h"

#include "library/Vocabulary.h"
#include "platform/WorkPool.h"
#include "support/DetailFixtures.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace vt {
namespace {

// The vocabulary is one for the whole process, and every read of a picture with
// list values adds to it: the test starts from an empty one, once the reads of
// earlier tests have handed theirs over, and saves it into its own folder.
class ReaderVocabularyTest : public test::DetailFixtureTest {
protected:
    static void emptySharedVocabulary()
    {
        ASSERT_TRUE(test::waitUntil([] { return vt::WorkPool::shared()->activeThreadCount() == 0; }));
        QCoreApplication::sendPostedEvents();
        Vocabulary& vocabulary = Vocabulary::shared();
        for (const MetaField field : Vocabulary::listFields()) {
            for (const QString& entry : vocabulary.allEntries(field))
                vocabulary.remove(field, entry);
            ASSERT_TRUE(vocabulary.allEntries(field).isEmpty());
        }
        vocabulary.saveAtQuit();
        ASSERT_FALSE(vocabulary.savePending());
    }
};

// The list values a picture holds become suggestions, keeping a spelling seen first.
TEST_F(ReaderVocabularyTest, ListValuesReadEnterTheVocabulary)
{
    test::TempFolder data;
    test::ScopedEnv home("XDG_DATA_HOME", data.path().toUtf8());
    ASSERT_NO_FATAL_FAILURE(emptySharedVocabulary());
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
