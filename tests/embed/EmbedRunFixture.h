#pragma once

#include "embed/EmbedRun.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>

namespace vt::test {

// The writes an embed run asked for, from its worker thread.
struct EmbedWrites {
    std::mutex lock;
    QList<QPair<QString, QList<LabelEmbed::FieldEdit>>> calls;
};

// A library with the given items and its embed run, whose writes are recorded
// and answered as written, with every disk check passing and short intervals.
struct EmbedRunFixture {
    int beeps = 0;
    ImageLibrary library;
    EmbedRun run { library };
    std::shared_ptr<EmbedWrites> writes = std::make_shared<EmbedWrites>();
    std::optional<ImageLibrary::EmbedOutcome> outcome;

    explicit EmbedRunFixture(const QList<ImageAsset>& items)
    {
        QObject::connect(&library, &ImageLibrary::beepWanted, [this] { ++beeps; });
        library.assets.set(items);
        run.seams.batchMilliseconds = 20;
        run.seams.tickMilliseconds = 10;
        run.seams.guard = [](const QString&) { return std::optional<Refusal>(); };
        run.seams.write = [writes = writes](const QList<LabelEmbed::FieldEdit>& edits, const QString& path) {
            std::lock_guard guard(writes->lock);
            writes->calls.append({ path, edits });
            return std::optional<LabelEmbed::EmbedResult>(
                LabelEmbed::EmbedResult { QDateTime::currentDateTimeUtc(), 1234, false, true });
        };
    }

    void embedAll()
    {
        run.embedAllPending([this](ImageLibrary::EmbedOutcome result) { outcome = std::move(result); });
        ASSERT_TRUE(test::waitUntil([this] { return outcome.has_value(); }));
    }
    const ImageAsset& item(const QUuid& id) const { return test::itemOf(library, id); }
};

} // namespace vt::test
