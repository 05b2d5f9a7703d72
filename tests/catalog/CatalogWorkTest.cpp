#include "catalog/CatalogWork.h"

#include "embed/EmbedRun.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace vt {
namespace {

// The library's embed entries reach the catalog's embed run while the work
// lives; once it is gone they answer at once with nothing embedded.
TEST(CatalogWorkTest, TheLibrarysEmbedEntriesHandOverToTheEmbedRun)
{
    ImageLibrary library;
    library.assets.set({ test::picture(QStringLiteral("a.jpg")) });
    const QUuid id = library.assets->first().id();
    library.setRating(3, { id });
    {
        CatalogWork work(library);
        EmbedRun::Seams& seams = work.embedRun().seams;
        seams.batchMilliseconds = 20;
        seams.tickMilliseconds = 10;
        seams.guard = [](const QString&) { return std::optional<Refusal>(); };
        auto writes = std::make_shared<std::atomic<int>>(0);
        seams.write = [writes](const QList<LabelEmbed::FieldEdit>&, const QString&) {
            ++*writes;
            return std::optional<LabelEmbed::EmbedResult>(
                LabelEmbed::EmbedResult { QDateTime::currentDateTimeUtc(), {}, false, true });
        };
        std::optional<ImageLibrary::EmbedOutcome> outcome;
        library.embedAllPending([&](ImageLibrary::EmbedOutcome result) { outcome = std::move(result); });
        ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(outcome->embedded, 1);
        EXPECT_EQ(writes->load(), 1);
        EXPECT_FALSE(library.hasPendingEmbeds());
    }

    library.setRating(4, { id });
    std::optional<ImageLibrary::EmbedOutcome> outcome;
    library.embedAllPending([&](ImageLibrary::EmbedOutcome result) { outcome = std::move(result); });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->embedded, 0);
    EXPECT_TRUE(outcome->failures.isEmpty());
    EXPECT_TRUE(library.hasPendingEmbeds());
}

} // namespace
} // namespace vt
