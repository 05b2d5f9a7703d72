/*
 * Edits to an in-memory library are carried through an embed run, with the disk check and the file
 * write answered by the fixture's seams. An edit marks its field as pending, the run turns pending
 * fields into writes, and the tests then read the outcome together with the library's pending,
 * edited, undo and progress state. Edits, and a replaced seam, must be in place before the run is
 * asked for. Two tests start no run: one asks for an item's ordered edits, the other for the
 * contribution of a single field.
 */
#include "embed/EmbedRun.h"
#include "embed/PendingContribution.h"

#include "embed/EmbedRunFixture.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Value = MetaFieldWriter::Value;
using LabelEmbed::FieldEdit;

using Fixture = test::EmbedRunFixture;

// Follows one rating through the whole cycle: edit, write, the item taking the value in, and the
// bookkeeping being cleared. Each of these is separate state in the library, so each is checked on
// its own.
TEST(EmbedRunTest, ARatingIsWrittenTakenInAndNoLongerPending)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")) });
    const QUuid id = f.library.assets->first().id();
    f.library.setRating(3, { id });
    ASSERT_TRUE(f.library.pendingEmbedFields->value(id).contains(MetaField::rating));
    // The undo action has to exist here, or its absence after the run would prove nothing.
    ASSERT_TRUE(f.library.undoAction.get().has_value());

    f.embedAll();
    EXPECT_EQ(f.outcome->embedded, 1);
    EXPECT_TRUE(f.outcome->failures.isEmpty());
    ASSERT_EQ(f.writes->calls.size(), 1);
    EXPECT_EQ(f.writes->calls.first().second,
        QList<FieldEdit>({ { MetaField::rating, QStringLiteral("XMP-xmp:Rating"), Value::numeric(3) } }));
    EXPECT_FALSE(f.library.pendingEmbedFields->contains(id));
    EXPECT_FALSE(f.library.editedRatings->contains(id));
    EXPECT_EQ(f.item(id).extendedMetadata()->rating(), 3);
    // 1234 is the figure the fixture's write answers with, so finding it on the item shows that
    // the write's result reached the metadata.
    EXPECT_EQ(f.item(id).metadata()->xmpPacketBytes, 1234);
    EXPECT_TRUE(f.library.embeddedSinceSave.contains(id));
    EXPECT_TRUE(f.library.writingIDs.isEmpty());
    // The file now holds the rating: undoing the edit would no longer match it.
    EXPECT_FALSE(f.library.undoAction.get().has_value());
    // The outcome callback does not prove that the finished count is set yet, so it gets a wait of
    // its own before its value is compared.
    EXPECT_TRUE(test::waitUntil([&] { return f.library.finishedCount.get().has_value(); }));
    EXPECT_EQ(f.library.finishedCount.get(), (FinishedCount { 1, 1, false }));
    EXPECT_FALSE(f.library.embedProgress.get().has_value());
    EXPECT_TRUE(f.library.embedRuns.isEmpty());
}

// With nothing written, the files still differ from the library, so the edits stay pending and
// undo stays valid. The two files are refused for different reasons to show that each failure
// carries its own code, while the beep sounds once for the run and not once per file.
TEST(EmbedRunTest, ARunOfRefusalsOnlyKeepsUndoAndPending)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")), test::picture(QStringLiteral("b.jpg")) });
    const QUuid a = f.library.assets->at(0).id();
    const QUuid b = f.library.assets->at(1).id();
    f.library.setRating(2, { a, b });
    // This copy is compared after the run, which shows that the same action is still there and not
    // merely some action.
    const std::optional<UndoableAction> undo = f.library.undoAction.get();
    ASSERT_TRUE(undo.has_value());
    f.run.seams.guard = [](const QString& path) {
        return std::optional<Refusal>(path.endsWith(QLatin1String("a.jpg"))
                ? Refusal { Refusal::Kind::readOnlyFile, {} }
                : Refusal { Refusal::Kind::locked, {} });
    };
    f.embedAll();
    EXPECT_EQ(f.outcome->embedded, 0);
    ASSERT_EQ(f.outcome->failures.size(), 2);
    // The codes are collected first because the test does not depend on the order in which the
    // failures are reported.
    QStringList codes;
    for (const auto& failure : f.outcome->failures)
        codes << failure.message;
    EXPECT_TRUE(codes.contains((Refusal { Refusal::Kind::readOnlyFile, {} }.code())));
    EXPECT_TRUE(codes.contains((Refusal { Refusal::Kind::locked, {} }.code())));
    EXPECT_TRUE(f.writes->calls.isEmpty());
    EXPECT_EQ(f.beeps, 1);
    EXPECT_EQ(f.library.undoAction.get(), undo);
    EXPECT_TRUE(f.library.pendingEmbedFields->value(a).contains(MetaField::rating));
    EXPECT_EQ(f.library.editedRatings->value(b), 2);
}

// The fixture's disk check passes every path, so the refusal here can come only from the library's
// own set of missing items. The callback runs before embedAllPending returns, which is why the
// test checks the flag without waiting, and no run or finished count is left behind.
TEST(EmbedRunTest, KnownFileStateRefusesBeforeAnyRun)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")) });
    const QUuid id = f.library.assets->first().id();
    f.library.setRating(5, { id });
    f.library.missingIDs.set({ id });
    bool called = false;
    f.run.embedAllPending([&](ImageLibrary::EmbedOutcome result) {
        called = true;
        ASSERT_EQ(result.failures.size(), 1);
        EXPECT_EQ(result.failures.first().message, (Refusal { Refusal::Kind::notFound, {} }.code()));
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(f.beeps, 1);
    EXPECT_TRUE(f.library.embedRuns.isEmpty());
    EXPECT_FALSE(f.library.finishedCount.get().has_value());
}

// An empty set is a limit that lets no item through, which differs from having no limit: the
// rating is pending, yet nothing is embedded. The result must arrive within the call, and as there
// is no failure there is no beep.
TEST(EmbedRunTest, AnEmptyLimitEmbedsNothingWithoutABeep)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")) });
    f.library.setRating(5, { f.library.assets->first().id() });
    std::optional<ImageLibrary::EmbedOutcome> result;
    f.run.embedPendingLabels(ImageLibrary::IDSet(), [&](ImageLibrary::EmbedOutcome r) { result = r; });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->embedded, 0);
    EXPECT_TRUE(result->failures.isEmpty());
    EXPECT_EQ(f.beeps, 0);
}

TEST(EmbedRunTest, APendingFieldWithoutAnEditIsHandledWithoutAWrite)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")) });
    const QUuid id = f.library.assets->first().id();
    // The caption is marked as pending by hand, without an edit behind it. The map is a copy, so
    // it has to be set back for the library to see the change.
    auto pending = f.library.pendingEmbedFields.get();
    pending[id] = { MetaField::caption };
    f.library.pendingEmbedFields.set(pending);
    f.embedAll();
    // The item counts as embedded though no write was asked for; otherwise its pending mark would
    // stay for good.
    EXPECT_EQ(f.outcome->embedded, 1);
    EXPECT_TRUE(f.writes->calls.isEmpty());
    EXPECT_FALSE(f.library.pendingEmbedFields->contains(id));
}

// The edits are made as subLocation, subjectCodes, rating, but come back sorted by raw value. The
// comparison is case-sensitive: after the shared "sub", the capital L sorts before the small j, so
// subLocation precedes subjectCodes. Ignoring case would swap the two.
TEST(EmbedRunTest, FieldsOfAFileComeInRawValueOrder)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")) });
    const ImageAsset asset = f.library.assets->first();
    f.library.setText(MetaField::subLocation, QStringLiteral("Quay"), { asset.id() });
    f.library.applyListItem(MetaField::subjectCodes,
        ImageLibrary::ListItemChange::add(QStringLiteral("04000000")), { asset.id() });
    f.library.setRating(1, { asset.id() });
    // The item is read from the library again because the copy above was taken before the edits.
    const auto target = f.run.embedTarget(test::itemOf(f.library, asset.id()));
    ASSERT_TRUE(target.has_value());
    QStringList order;
    for (const FieldEdit& edit : target->edits)
        order << MetaFields::rawValue(edit.field);
    EXPECT_EQ(order, QStringList({ "rating", "subLocation", "subjectCodes" }));
}

// The stored choice decides the written value by exact raw value: anything else,
// a capitalised "Trust" among it, removes the tag; no choice writes nothing.
TEST(EmbedRunTest, AStoredGPSTrustChoiceWritesItsArgumentsOnlyWhenExact)
{
    const struct {
        std::optional<QString> stored;
        std::optional<QStringList> arguments; // none: the field contributes nothing
    } rows[] = {
        { QStringLiteral("trust"), QStringList { "-XMP-vantorelle:GPSTrust=Trust" } },
        { QStringLiteral("dontTrust"), QStringList { "-XMP-vantorelle:GPSTrust=DontTrust" } },
        { QStringLiteral("Trust"), QStringList { "-XMP-vantorelle:GPSTrust=" } },
        { QStringLiteral("TRUST"), QStringList { "-XMP-vantorelle:GPSTrust=" } },
        { QStringLiteral("DontTrust"), QStringList { "-XMP-vantorelle:GPSTrust=" } },
        { QStringLiteral("donttrust"), QStringList { "-XMP-vantorelle:GPSTrust=" } },
        { QStringLiteral("follow"), QStringList { "-XMP-vantorelle:GPSTrust=" } },
        { QString(), QStringList { "-XMP-vantorelle:GPSTrust=" } },
        { std::nullopt, std::nullopt },
    };
    for (const auto& row : rows) {
        const QString name = row.stored.value_or(QStringLiteral("(none)"));
        Fixture f({ test::picture(
            QStringLiteral("a.jpg"), [&](ExtendedMetadata& m) { m.setGpsTrustChoice(row.stored); }) });
        const MetaFieldWriter::Contribution answer
            = PendingContribution::of(MetaField::gpsTrust, f.library.assets->first(), f.library);
        // A choice that was never stored must give no contribution at all, unlike an unknown one,
        // which gives a write with an empty value and so removes the tag.
        if (!row.arguments) {
            EXPECT_EQ(answer, MetaFieldWriter::Contribution::nothing()) << name.toStdString();
            continue;
        }
        ASSERT_EQ(answer.kind, MetaFieldWriter::Contribution::Kind::write) << name.toStdString();
        EXPECT_EQ(MetaFieldWriter::arguments(answer.tag, answer.value, std::nullopt), *row.arguments)
            << name.toStdString();
    }
    // An item without extended metadata has no choice either.
    ImageAsset bare(QUuid::createUuid(), QStringLiteral("/photos/b.jpg"), QStringLiteral("jpg"));
    // This item is built directly, without the fixture helper that fills in extended metadata.
    Fixture none({ bare });
    EXPECT_EQ(PendingContribution::of(MetaField::gpsTrust, none.library.assets->first(), none.library),
        MetaFieldWriter::Contribution::nothing());
}

} // namespace
} // namespace vt
