/*
 * Runs the editing methods of ImageLibrary on small in-memory catalogs and checks what an edit
 * leaves behind: the edited value, the fields waiting to be written to the file, the undo record
 * and the revision counters. A test builds a Fixture from its items, calls an edit and then reads
 * the library's state directly. Two rules run through the tests: a call that changes nothing does
 * not raise undoGeneration, and an item whose file cannot take a field keeps the edit without a
 * pending mark. The last test compares addresses of table entries to show that edits and undo work
 * in place.
 */
#include "library/ImageLibrary.h"

#include "edits/UndoRunner.h"
#include "library/LibraryFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace vt {
namespace {

using test::picture;
using test::unread;
using Set = ImageLibrary::IDSet;
using Fields = MetaFieldSet;

// A library of the given items, with nothing recorded.
struct Fixture {
    ImageLibrary library;
    // Sets nothing but the items, so the edit tables, the pending fields and the undo record start
    // empty and a test can expect exact counts such as undoGeneration 1 after its first edit.
    explicit Fixture(const QList<ImageAsset>& items) { library.assets.set(items); }
    // An item with no entry reads as an empty set here, just like one whose entry is empty,
    // because value() on a missing key gives a default value. Use hasPendingEntry() where the
    // difference matters.
    MetaFieldSet pending(const ImageAsset& item) const
    {
        return library.pendingEmbedFields->value(item.id());
    }
    bool hasPendingEntry(const ImageAsset& item) const
    {
        return library.pendingEmbedFields->contains(item.id());
    }
    // The item as the library holds it after an edit, looked up by id because the test's own copy
    // keeps its old label and metadata. An id the library does not hold gives back the argument
    // itself, so the reference is then good for no longer than that argument.
    const ImageAsset& now(const ImageAsset& item) const
    {
        for (const ImageAsset& asset : library.assets.get()) {
            if (asset.id() == item.id())
                return asset;
        }
        return item;
    }
};

// A rating is recorded as an edit even if the file already has it, but the field waits for writing
// only when the rating shown before the call was a different one.
TEST(LibraryAnnotationsTest, RatingMarksPendingOnlyWhenTheShownRatingChanges)
{
    const ImageAsset rated = picture("a.jpg", [](ExtendedMetadata& m) { m.setRating(3); });
    const ImageAsset unrated = picture("b.jpg");
    const ImageAsset movie = picture("c.mov", {}, std::nullopt, MediaKind::video);
    Fixture f({ rated, unrated, movie });

    // The file says 3 and 3 is asked for. The item had no edit, so an entry is made and the undo
    // generation goes from 0 to 1, but the shown rating stays 3 and nothing is pending.
    f.library.setRating(3, { rated.id() });
    EXPECT_EQ(f.library.editedRatings->value(rated.id()), 3);
    EXPECT_FALSE(f.hasPendingEntry(rated));
    EXPECT_EQ(f.library.undoGeneration, 1u);
    f.library.setRating(3, { rated.id() }); // nothing changes, nothing recorded
    EXPECT_EQ(f.library.undoGeneration, 1u);

    // Taken before a call on two items, to show that the revision rises by one for the whole call
    // and not once for an item.
    const std::uint64_t tiles = f.library.tileTextRevision;
    f.library.setRating(3, { unrated.id(), movie.id() });
    EXPECT_EQ(f.pending(unrated), Fields { MetaField::rating });
    EXPECT_EQ(f.library.editedRatings->value(movie.id()), 3);
    EXPECT_FALSE(f.hasPendingEntry(movie)); // a movie cannot hold it
    EXPECT_EQ(f.library.tileTextRevision, tiles + 1);
    const auto* undo = f.library.undoAction->value().as<UndoableAction::EditRating>();
    ASSERT_TRUE(undo);
    // The size has to be checked as well: value() gives nullopt for a missing key too, so the next
    // line alone could not tell "recorded as having had no edit" from "not recorded".
    EXPECT_EQ(undo->previous.size(), 2);
    EXPECT_EQ(undo->previous.value(unrated.id()), std::nullopt);
    EXPECT_EQ(undo->previousPending.value(unrated.id()), Fields());

    // Back to the file's value: the pending mark stays.
    f.library.setRating(std::nullopt, { unrated.id() });
    // Clearing takes the entry out of the table, so "no edit" is told by a missing key and not by
    // a stored empty value.
    EXPECT_FALSE(f.library.editedRatings->contains(unrated.id()));
    EXPECT_EQ(f.pending(unrated), Fields { MetaField::rating });
    // No edit and none asked: passed over.
    const std::uint64_t before = f.library.undoGeneration;
    f.library.setRating(std::nullopt, { unrated.id() });
    EXPECT_EQ(f.library.undoGeneration, before);
}

TEST(LibraryAnnotationsTest, ARatingOfManyItemsDecidesEachItemAsARatingOfItAlone)
{
    // Enough items for the decisions to be split between threads; the kinds
    // take turns so that every part holds each of them.
    enum Kind { ratedAlready, unrated, movie, editedAlready, kinds };
    QList<ImageAsset> items;
    // One more than a multiple of the four kinds, so the last turn is cut short: ratedAlready gets
    // 10,001 items and the other three kinds 10,000 each.
    const int count = 40'001;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1.").arg(i);
        switch (Kind(i % kinds)) {
        case ratedAlready:
            items.append(picture(name + "jpg", [](ExtendedMetadata& m) { m.setRating(3); }));
            break;
        case movie:
            items.append(picture(name + "mov", {}, std::nullopt, MediaKind::video));
            break;
        // Covers unrated and editedAlready, which are the same kind of file. They come to differ
        // through the first setRating() call below, which gives the editedAlready items an edit.
        default:
            items.append(picture(name + "jpg"));
        }
    }
    Fixture f(items);
    Set edited;
    for (int i = editedAlready; i < count; i += kinds)
        edited.insert(items.at(i).id());
    // This first call gives the editedAlready items their rating of 3 and their pending mark. The
    // undo is cleared afterwards so that the record read below can only come from the second call.
    f.library.setRating(3, edited);
    f.library.clearUndo();

    Set all;
    for (const ImageAsset& item : items)
        all.insert(item.id());
    f.library.setRating(3, all);
    const auto* undo = f.library.undoAction->value().as<UndoableAction::EditRating>();
    ASSERT_TRUE(undo);
    // Items that already had an edit of 3 are passed over and left out of the record: 40,001 items
    // less 10,000 gives 30,001.
    EXPECT_EQ(undo->previous.size(), count - edited.size());
    for (int i = 0; i < count; ++i) {
        const ImageAsset& item = items.at(i);
        SCOPED_TRACE(i);
        // The checks in this loop are ASSERTs, so a broken rule ends the test at the first wrong
        // item, named by the trace, instead of printing thousands of failures.
        ASSERT_EQ(f.library.editedRatings->value(item.id()), 3);
        const Kind kind = Kind(i % kinds);
        // Only the item whose shown rating changed and that can hold it waits to be written.
        ASSERT_EQ(f.hasPendingEntry(item), kind == unrated || kind == editedAlready);
        // A ratedAlready item is in the record although its shown rating stays 3, since the call
        // gave it an entry it did not have before.
        ASSERT_EQ(undo->previous.contains(item.id()), kind != editedAlready);
    }
}

// Four turns the same way lead back to the file's orientation: 1, 6, 3, 8 and 1 again. On the
// return both the edit and the pending mark go, unlike a cleared rating, whose mark stays.
TEST(LibraryAnnotationsTest, RotationTurnsAndReturnsToTheFile)
{
    const ImageAsset jpeg = picture("a.jpg", [](ExtendedMetadata& m) { m.setOrientation(1); });
    Fixture f({ jpeg });
    const QList<int> expected { 6, 3, 8 };
    for (int turn = 0; turn < 3; ++turn) {
        f.library.rotate({ jpeg.id() }, true);
        EXPECT_EQ(f.library.editedOrientations->value(jpeg.id()), expected[turn]);
        EXPECT_EQ(f.pending(jpeg), Fields { MetaField::orientation });
    }
    // Read before the fourth turn, because that turn removes an entry instead of storing one and
    // must still count as a change of orientation.
    const std::uint64_t turned = f.library.orientationRevision;
    f.library.rotate({ jpeg.id() }, true);
    EXPECT_FALSE(f.library.editedOrientations->contains(jpeg.id()));
    EXPECT_FALSE(f.hasPendingEntry(jpeg));
    // The turn that comes back to the file's value is an undo step like the other three.
    EXPECT_EQ(f.library.undoGeneration, 4u);
    EXPECT_EQ(f.library.orientationRevision, turned + 1);

    // The other direction starts from the file's 1 again and steps straight to 8, the last value
    // before the full turn above.
    f.library.rotate({ jpeg.id() }, false);
    EXPECT_EQ(f.library.editedOrientations->value(jpeg.id()), 8);
}

// Two questions are decided apart from each other: whether an item can be turned at all, which the
// song cannot, and whether its file can take the orientation, which the HEIC and the movie cannot.
TEST(LibraryAnnotationsTest, RotationByFileType)
{
    const ImageAsset odd = picture("odd.jpg", [](ExtendedMetadata& m) { m.setOrientation(42); });
    const ImageAsset png = picture("b.png");
    const ImageAsset heic = picture("c.heic");
    const ImageAsset movie = picture("d.mov", {}, std::nullopt, MediaKind::video);
    const ImageAsset song = picture("e.mp3", {}, std::nullopt, MediaKind::audio);
    Fixture f({ odd, png, heic, movie, song });

    // With no item left that can be turned, the call makes no undo record at all, not an empty
    // one.
    f.library.rotate({ song.id() }, true);
    EXPECT_FALSE(f.library.undoAction.get());
    EXPECT_TRUE(f.library.editedOrientations->isEmpty());

    f.library.rotate({ odd.id(), png.id(), heic.id(), movie.id(), song.id() }, true);
    // 42 is outside the range of 1 to 8 that EXIF allows. The item is turned as if it stood
    // upright at 1, which gives 6.
    EXPECT_EQ(f.library.editedOrientations->value(odd.id()), 6);
    EXPECT_EQ(f.pending(png), Fields { MetaField::orientation });
    EXPECT_EQ(f.library.editedOrientations->value(heic.id()), 6);
    EXPECT_FALSE(f.hasPendingEntry(heic));
    EXPECT_FALSE(f.hasPendingEntry(movie));
    EXPECT_FALSE(f.library.editedOrientations->contains(song.id()));
    // Four of the five items: the song is left out, while the HEIC and the movie are recorded
    // although nothing is pending for them, since their edits live in the library and can be
    // undone too.
    EXPECT_EQ(f.library.undoAction->value().as<UndoableAction::EditOrientation>()->previous.size(), 4);
}

// A trust choice is kept in the item's metadata and not in a table of edits. In these cases it is
// stored where it differs from what the file says by itself, and removed when it comes to agree
// with the file.
TEST(LibraryAnnotationsTest, GPSTrustChoices)
{
    const ImageAsset plain = picture("a.jpg");
    const ImageAsset fileTrusts = picture("b.jpg", [](ExtendedMetadata& m) { m.setGpsTrustInFile("TRUST"); });
    const ImageAsset stored = picture("c.jpg", [](ExtendedMetadata& m) {
        m.setGpsTrustInFile("Trust");
        m.setGpsTrustChoice("dontTrust");
    });
    Fixture f({ plain, fileTrusts, stored });

    // Neither the file nor the user has said anything about this item, so it follows already and
    // no undo is recorded.
    f.library.setGPSTrust({ plain.id() }, GPSTrustChoice::follow);
    EXPECT_FALSE(f.library.undoAction.get());

    // Here the file itself says to trust, so "follow" departs from the file and has to be stored
    // as a choice of its own.
    f.library.setGPSTrust({ fileTrusts.id() }, GPSTrustChoice::follow);
    EXPECT_EQ(f.now(fileTrusts).extendedMetadata()->gpsTrustChoice(), QStringLiteral("follow"));
    EXPECT_EQ(f.pending(fileTrusts), Fields { MetaField::gpsTrust });
    EXPECT_NE(f.now(fileTrusts).metadataStamp(), fileTrusts.metadataStamp());

    // Two fields are made pending by hand, to show that going back to the file's choice takes out
    // gpsTrust and leaves the rating waiting.
    f.library.pendingEmbedFields.set({ { stored.id(), { MetaField::gpsTrust, MetaField::rating } } });
    f.library.setGPSTrust({ stored.id() }, GPSTrustChoice::trust);
    // The file says "Trust", so choosing trust drops the stored "dontTrust" and puts nothing in
    // its place.
    EXPECT_FALSE(f.now(stored).extendedMetadata()->gpsTrustChoice());
    EXPECT_EQ(f.pending(stored), Fields { MetaField::rating });
    const std::uint64_t before = f.library.undoGeneration;
    f.library.setGPSTrust({ stored.id() }, GPSTrustChoice::trust); // the file trusts it already
    EXPECT_EQ(f.library.undoGeneration, before);

    f.library.setGPSTrust({ plain.id() }, GPSTrustChoice::dontTrust);
    EXPECT_EQ(f.now(plain).extendedMetadata()->gpsTrustChoice(), QStringLiteral("dontTrust"));
    EXPECT_EQ(f.pending(plain), Fields { MetaField::gpsTrust });
}

// An item whose metadata has not been read is passed over, whether it is given alone or together
// with others.
TEST(LibraryAnnotationsTest, GPSTrustOnAnUnreadItemChangesNothing)
{
    const ImageAsset bare = unread("a.jpg");
    const ImageAsset read = picture("b.jpg");
    Fixture f({ bare, read });
    f.library.setGPSTrust({ bare.id() }, GPSTrustChoice::trust);
    EXPECT_FALSE(f.hasPendingEntry(bare));
    EXPECT_FALSE(f.library.undoAction.get());

    // The unread item does not hold up the call for its neighbour. The keys of the undo record
    // show that it was left out there as well.
    f.library.setGPSTrust({ bare.id(), read.id() }, GPSTrustChoice::trust);
    EXPECT_FALSE(f.hasPendingEntry(bare));
    const auto* undo = f.library.undoAction->value().as<UndoableAction::EditGPSTrust>();
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->previous.keys(), QList<QUuid> { read.id() });
}

// The menu state is the choice that all given items share. It is nullopt when they differ or when
// there are no items. Stored choices and the file's own value are both matched without regard to
// case.
TEST(LibraryAnnotationsTest, StoredGPSChoicesAreReadWithoutRegardToCase)
{
    const ImageAsset upper = picture("a.jpg", [](ExtendedMetadata& m) { m.setGpsTrustChoice("Trust"); });
    const ImageAsset lower = picture("b.jpg", [](ExtendedMetadata& m) { m.setGpsTrustChoice("trust"); });
    const ImageAsset shouting
        = picture("c.jpg", [](ExtendedMetadata& m) { m.setGpsTrustChoice("DONTTRUST"); });
    const ImageAsset follows = picture("d.jpg", [](ExtendedMetadata& m) { m.setGpsTrustChoice("follow"); });
    const ImageAsset fromFile
        = picture("e.jpg", [](ExtendedMetadata& m) { m.setGpsTrustInFile("dontTrust"); });
    Fixture f({ upper, lower, shouting, follows, fromFile, unread("f.jpg") });

    EXPECT_EQ(f.library.gpsTrustMenuState({ upper.id(), lower.id() }), GPSTrustChoice::trust);
    // One item gets its answer from a stored choice and the other from its file, and both count
    // alike.
    EXPECT_EQ(f.library.gpsTrustMenuState({ shouting.id(), fromFile.id() }), GPSTrustChoice::dontTrust);
    // The last item of the library is the unread one, fetched from there because the test keeps no
    // copy of it. It counts as following.
    EXPECT_EQ(
        f.library.gpsTrustMenuState({ follows.id(), f.library.assets->last().id() }), GPSTrustChoice::follow);
    EXPECT_EQ(f.library.gpsTrustMenuState({ upper.id(), follows.id() }), std::nullopt);
    EXPECT_EQ(f.library.gpsTrustMenuState({}), std::nullopt);

    // "Trust" already means trust: choosing it again records nothing.
    f.library.setGPSTrust({ upper.id() }, GPSTrustChoice::trust);
    EXPECT_FALSE(f.library.undoAction.get());
}

// A label is set on the item itself, so it is read through now(), and the call shows up in the
// revision of the assets and not in that of the metadata.
TEST(LibraryAnnotationsTest, LabelsLiveInTheItem)
{
    const ImageAsset jpeg = picture("a.jpg");
    const ImageAsset raw = picture("b.cr2");
    const ImageAsset red = picture("c.jpg", {}, LabelColor::red);
    Fixture f({ jpeg, raw, red });
    const std::uint64_t metadata = f.library.metadataRevision();
    const std::uint64_t items = f.library.assetsRevision();
    f.library.setLabel(LabelColor::red, { jpeg.id(), raw.id(), red.id() });
    EXPECT_EQ(f.now(jpeg).label(), LabelColor::red);
    // The raw file gets its label like the others, but nothing waits to be written for it, so this
    // label stays in the library.
    EXPECT_EQ(f.now(raw).label(), LabelColor::red);
    EXPECT_EQ(f.pending(jpeg), Fields { MetaField::label });
    EXPECT_FALSE(f.hasPendingEntry(raw));
    EXPECT_FALSE(f.hasPendingEntry(red)); // unchanged
    EXPECT_EQ(f.library.metadataRevision(), metadata);
    EXPECT_EQ(f.library.assetsRevision(), items + 1);
    EXPECT_FALSE(f.library.labelOnlyWrite);
    // Three items were given, but the red one had the label already, so two are recorded.
    EXPECT_EQ(f.library.undoAction->value().as<UndoableAction::EditLabel>()->previous.size(), 2);
}

// Setting a caption equal to the file's stores an entry without a pending mark. Clearing a caption
// marks the field only if the edit being dropped differs from the file's text.
TEST(LibraryAnnotationsTest, CaptionAgainstTheFile)
{
    const ImageAsset item = picture("a.jpg", [](ExtendedMetadata& m) { m.setCaption("Sea"); });
    Fixture f({ item });
    f.library.setCaption(QStringLiteral("Sea"), { item.id() });
    EXPECT_EQ(f.library.editedCaptions->value(item.id()), QStringLiteral("Sea"));
    EXPECT_FALSE(f.hasPendingEntry(item));
    f.library.setCaption(QStringLiteral("Sea"), { item.id() });
    EXPECT_EQ(f.library.undoGeneration, 1u);
    f.library.setCaption(std::nullopt, { item.id() }); // equal to the file
    EXPECT_FALSE(f.hasPendingEntry(item));
    EXPECT_FALSE(f.library.editedCaptions->contains(item.id()));

    // Tabs become spaces and CRLF becomes a single LF before the text is stored, so "a", tab, "b",
    // CRLF, "c" is kept as "a b", LF, "c".
    f.library.setCaption(QStringLiteral("a\tb\r\nc"), { item.id() });
    EXPECT_EQ(f.library.editedCaptions->value(item.id()), QStringLiteral("a b\nc"));
    EXPECT_EQ(f.pending(item), Fields { MetaField::caption });
    // The mark left by the last edit is wiped by hand. What is pending after the next call must
    // then come from clearing the caption, which changes the shown text back to "Sea".
    f.library.pendingEmbedFields.set({});
    f.library.setCaption(std::nullopt, { item.id() }); // differs from the file
    EXPECT_EQ(f.pending(item), Fields { MetaField::caption });

    f.library.setCaption(QString(), { item.id() }); // an empty caption is a value
    // The fallback "x" tells the two cases apart: it would come back if the entry were missing,
    // while a stored empty caption gives the empty string.
    EXPECT_EQ(f.library.editedCaptions->value(item.id(), QStringLiteral("x")), QString());
}

// Text fields hold a single line, so a newline turns into a space while the spaces at both ends
// stay. The country code goes through a filter of its own as well.
TEST(LibraryAnnotationsTest, TextFieldsAndTheCountryCodeFilter)
{
    const ImageAsset item = picture("a.jpg");
    Fixture f({ item });
    f.library.setText(MetaField::title, QStringLiteral(" two\nlines "), { item.id() });
    EXPECT_EQ(
        f.library.editedTextFields->value(MetaField::title).value(item.id()), QStringLiteral(" two lines "));

    // One typed country code and what is stored for it. A stored value of nullopt means that the
    // call leaves no entry.
    struct Case {
        QString typed;
        std::optional<QString> stored;
    };
    // Characters that are not letters are dropped and the rest is put in capitals: "d-e1u" becomes
    // "deu" and then "DEU". Two letters are refused, while an empty text is accepted and stored as
    // an empty code.
    const QList<Case> cases { { "de", std::nullopt }, { "deu", "DEU" }, { "d-e1u", "DEU" }, { "", "" } };
    for (const Case& c : cases) {
        // Emptied before each case, or the "DEU" stored by the second case would let the third one
        // pass without storing anything.
        f.library.editedTextFields.set({});
        f.library.setText(MetaField::isoCountryCode, c.typed, { item.id() });
        const auto inner = f.library.editedTextFields->value(MetaField::isoCountryCode);
        // Asks contains() first, because value() gives an empty string for a missing entry and so
        // could not tell a refused code from an empty one that was stored.
        EXPECT_EQ(inner.contains(item.id()) ? std::optional<QString>(inner.value(item.id())) : std::nullopt,
            c.stored)
            << c.typed.toStdString();
    }
    const std::uint64_t before = f.library.undoGeneration;
    f.library.setText(MetaField::keywords, QStringLiteral("x"), { item.id() }); // not a text field
    EXPECT_EQ(f.library.undoGeneration, before);

    // The last case left an empty code stored. Removing this one entry takes out the whole inner
    // table, so that no empty table stays behind under the field.
    f.library.setText(MetaField::isoCountryCode, std::nullopt, { item.id() });
    EXPECT_FALSE(f.library.editedTextFields->contains(MetaField::isoCountryCode));
}

// Keywords are compared without regard to case when they are added, people with regard to it. The
// result of applyListItem() says whether the list changed.
TEST(LibraryAnnotationsTest, ListAddRemoveAndReplace)
{
    const ImageAsset item = picture("a.jpg", [](ExtendedMetadata& m) {
        m.setKeywords({ "beach" });
        m.setPeople({ "beach" });
    });
    Fixture f({ item });
    // Gathers what the signal reports. The typed value is announced even when the list already has
    // it and the call returns false.
    QStringList offered;
    QObject::connect(&f.library, &ImageLibrary::listValueTyped,
        [&offered](MetaField, const QString& value) { offered << value; });
    using Change = ImageLibrary::ListItemChange;

    EXPECT_FALSE(f.library.applyListItem(MetaField::keywords, Change::add("Beach"), { item.id() }));
    EXPECT_EQ(offered, QStringList { "Beach" });
    EXPECT_FALSE(f.library.undoAction.get());
    // The same typed value that was refused as a keyword is added here, because "Beach" and
    // "beach" count as two people.
    EXPECT_TRUE(f.library.applyListItem(MetaField::people, Change::add("Beach"), { item.id() }));
    EXPECT_EQ(f.library.editedListFields->value(MetaField::people).value(item.id()),
        QStringList({ "beach", "Beach" }));

    // Typed text is split at newlines, the parts are trimmed, and empty or repeated parts are
    // dropped: of the four parts here "sea" and "sand" are added.
    EXPECT_TRUE(
        f.library.applyListItem(MetaField::keywords, Change::add("sea\n sand \n\nsea"), { item.id() }));
    EXPECT_EQ(f.library.editedListFields->value(MetaField::keywords).value(item.id()),
        QStringList({ "beach", "sea", "sand" }));
    EXPECT_EQ(f.pending(item), Fields({ MetaField::people, MetaField::keywords }));

    const auto keywords
        = [&f, &item] { return f.library.editedListFields->value(MetaField::keywords).value(item.id()); };
    // The table is set directly from here on, so that a step starts from a known list and does not
    // depend on the edits above.
    f.library.editedListFields.set({ { MetaField::keywords, { { item.id(), { "a", "b", "c" } } } } });
    // "b" is in the list already and matches "B" without regard to case. So "a" goes, no second
    // entry is made, and the spelling that was there stays.
    EXPECT_TRUE(f.library.applyListItem(MetaField::keywords, Change::replace("a", "B"), { item.id() }));
    EXPECT_EQ(keywords(), QStringList({ "b", "c" }));
    // A value that is not in the list cannot be replaced, and the new one is not added in its
    // stead.
    EXPECT_FALSE(f.library.applyListItem(MetaField::keywords, Change::replace("zz", "y"), { item.id() }));
    // Several values take the place of the old one in the order typed: "x" and "y" stand where "b"
    // stood, ahead of "c".
    EXPECT_TRUE(f.library.applyListItem(MetaField::keywords, Change::replace("b", "x\ny"), { item.id() }));
    EXPECT_EQ(keywords(), QStringList({ "x", "y", "c" }));
    // A replace that gives no values leaves the old one where it is.
    for (const char* typed : { "", " \n \n", "\n\n" }) {
        EXPECT_FALSE(f.library.applyListItem(MetaField::keywords, Change::replace("x", typed), { item.id() }))
            << typed;
        EXPECT_EQ(keywords(), QStringList({ "x", "y", "c" })) << typed;
    }
    f.library.editedListFields.set({ { MetaField::people, { { item.id(), { "Ann", "Bo" } } } } });
    EXPECT_FALSE(f.library.applyListItem(MetaField::people, Change::replace("Ann", "  "), { item.id() }));
    EXPECT_EQ(
        f.library.editedListFields->value(MetaField::people).value(item.id()), QStringList({ "Ann", "Bo" }));

    f.library.editedListFields.set({ { MetaField::keywords, { { item.id(), { "a", "b", "a" } } } } });
    EXPECT_FALSE(
        f.library.applyListItem(MetaField::keywords, Change::remove("A"), { item.id() })); // case counts
    // Removing takes out all equal entries and not just the first: both "a" go and "b" is left.
    EXPECT_TRUE(f.library.applyListItem(MetaField::keywords, Change::remove("a"), { item.id() }));
    EXPECT_EQ(keywords(), QStringList({ "b" }));
    // A title is not a list field, so the call is refused.
    EXPECT_FALSE(f.library.applyListItem(MetaField::title, Change::add("x"), { item.id() }));
}

// The place is stored whenever it is set, but it waits for writing only if its text differs from
// the file's.
TEST(LibraryAnnotationsTest, LocationShownComparesTextPartsForPending)
{
    ShownPlace paris;
    paris.city = QStringLiteral("Paris");
    paris.origin = 0;
    const ImageAsset item = picture(
        "a.jpg", [&paris](ExtendedMetadata& m) { m.setLocationShown(QList<ShownPlace> { paris }); });
    Fixture f({ item });
    ShownPlace moved = paris;
    // The city stays the same and only origin is taken away. That is enough for an entry among the
    // edits, but not for a pending mark.
    moved.origin.reset();
    f.library.setLocationShown(QList<ShownPlace> { moved }, { item.id() });
    EXPECT_TRUE(f.library.editedLocationShown->contains(item.id()));
    EXPECT_FALSE(f.hasPendingEntry(item));
    ShownPlace rome;
    rome.city = QStringLiteral("Rome");
    f.library.setLocationShown(QList<ShownPlace> { rome }, { item.id() });
    EXPECT_EQ(f.pending(item), Fields { MetaField::locationShown });
}

// Items listed in changedIDs are left out of an edit, and the user is told by one beep and a
// status text. The remaining items are edited as usual.
TEST(LibraryAnnotationsTest, ReplacedFilesAreRefused)
{
    const ImageAsset kept = picture("a.jpg");
    const ImageAsset replaced = picture("b.jpg");
    const ImageAsset other = picture("c.jpg");
    Fixture f({ kept, replaced, other });
    int beeps = 0;
    QObject::connect(&f.library, &ImageLibrary::beepWanted, [&beeps] { ++beeps; });
    f.library.changedIDs.set({ replaced.id() });
    // One item of each sort in a single call: the rating is kept for the first, while the second
    // is named in the message and in transientIDs.
    f.library.setRating(4, { kept.id(), replaced.id() });
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(f.library.transientStatus.get(),
        QStringLiteral(
            "\u201cb.jpg\u201d not changed: a different file is now at its location. Use \u201cUpdate to New "
            "File\u2026\u201d in the Info pane first."));
    EXPECT_EQ(f.library.transientIDs, Set { replaced.id() });
    EXPECT_EQ(f.library.editedRatings->keys(), QList<QUuid> { kept.id() });

    // With two refused items the message gives their number instead of a name.
    f.library.changedIDs.set({ replaced.id(), other.id() });
    const std::optional<UndoableAction> before = f.library.undoAction.get();
    f.library.setCaption(QStringLiteral("x"), { replaced.id(), other.id() });
    EXPECT_EQ(f.library.transientStatus.get(),
        QStringLiteral("2 items not changed: a different file is now at each location."));
    // All items were refused, so the undo record is still the one from the rating before.
    EXPECT_EQ(f.library.undoAction.get(), before);
}

TEST(LibraryAnnotationsTest, PicturesThatCannotBeShownGetNoPendingFields)
{
    const ImageAsset item = picture("a.jpg");
    Fixture f({ item });
    // The mark holds back the pending fields alone. Caption and label are still taken, which shows
    // that the edit and its writing are decided separately.
    f.library.cantShowIDs.set({ item.id() });
    f.library.setCaption(QStringLiteral("x"), { item.id() });
    f.library.setLabel(LabelColor::blue, { item.id() });
    EXPECT_FALSE(f.hasPendingEntry(item));
    EXPECT_TRUE(f.library.editedCaptions->contains(item.id()));
}

// Where a table keeps an item's entry, or null.
template <class T> const void* entryOf(const QHash<QUuid, T>& table, const QUuid& id)
{
    // A const lookup does not detach the shared table and inserts nothing, so asking for an
    // address cannot itself move the entry being watched.
    const auto it = table.constFind(id);
    return it != table.cend() ? &*it : nullptr;
}

template <class T>
const void* entryOf(const QHash<MetaField, QHash<QUuid, T>>& tables, MetaField field, const QUuid& id)
{
    // A field without a table and an item without an entry both give null, so a caller must rule
    // out null before it compares two addresses.
    const auto it = tables.constFind(field);
    return it != tables.cend() ? entryOf(*it, id) : nullptr;
}

// An edit of one item changes the edits and the fields to write where they
// stand: a copy would cost an entry for every item with an edit, and so grow
// with the catalog. Undoing it does the same. Another item's entries staying
// where they were shows that neither table was copied.
TEST(LibraryAnnotationsTest, AnEditOfOneItemAndItsUndoLeaveTheOtherEntriesWhereTheyAre)
{
    using Entry = std::function<const void*(const ImageLibrary&, const QUuid&)>;
    // One kind of edit: how to make it, and how to find an item's entry in the table that this
    // edit changes.
    struct Case {
        const char* name;
        std::function<void(ImageLibrary&, const QUuid&, int)> edit; // the n-th value
        Entry entry;
    };
    // Different values of n give different values to store, so that the second edit of an item is
    // a real change. The rotation ignores n, as a further turn is a change by itself.
    const QList<Case> cases {
        { "rating", [](ImageLibrary& l, const QUuid& id, int n) { l.setRating(1 + n, { id }); },
            [](const ImageLibrary& l, const QUuid& id) { return entryOf(l.editedRatings.get(), id); } },
        { "rotation", [](ImageLibrary& l, const QUuid& id, int) { l.rotate({ id }, true); },
            [](const ImageLibrary& l, const QUuid& id) { return entryOf(l.editedOrientations.get(), id); } },
        { "caption",
            [](ImageLibrary& l, const QUuid& id, int n) {
                l.setCaption(QStringLiteral("Caption %1").arg(n), { id });
            },
            [](const ImageLibrary& l, const QUuid& id) { return entryOf(l.editedCaptions.get(), id); } },
        { "title",
            [](ImageLibrary& l, const QUuid& id, int n) {
                l.setText(MetaField::title, QStringLiteral("Title %1").arg(n), { id });
            },
            [](const ImageLibrary& l, const QUuid& id) {
                return entryOf(l.editedTextFields.get(), MetaField::title, id);
            } },
        { "keyword",
            [](ImageLibrary& l, const QUuid& id, int n) {
                l.applyListItem(
                    MetaField::keywords, ImageLibrary::ListItemChange::add(QStringLiteral("k%1").arg(n)), { id });
            },
            [](const ImageLibrary& l, const QUuid& id) {
                return entryOf(l.editedListFields.get(), MetaField::keywords, id);
            } },
        { "location shown",
            [](ImageLibrary& l, const QUuid& id, int n) {
                ShownPlace place;
                place.city = QStringLiteral("City %1").arg(n);
                l.setLocationShown(QList<ShownPlace> { place }, { id });
            },
            [](const ImageLibrary& l, const QUuid& id) { return entryOf(l.editedLocationShown.get(), id); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageAsset other = picture("a.jpg");
        const ImageAsset edited = picture("b.jpg");
        Fixture f({ other, edited });
        // Both items hold entries first, so that no table grows afterwards.
        c.edit(f.library, other.id(), 0);
        c.edit(f.library, edited.id(), 0);
        const void* entry = c.entry(f.library, other.id());
        const void* pending = entryOf(f.library.pendingEmbedFields.get(), other.id());
        // Two nulls would compare equal in the checks below and prove nothing, so both entries
        // must exist before the edit under test.
        ASSERT_TRUE(entry && pending);

        const std::uint64_t undos = f.library.undoGeneration;
        c.edit(f.library, edited.id(), 1);
        EXPECT_EQ(f.library.undoGeneration, undos + 1); // the edit was made
        // The address is compared and not the value: a copied table would hold an equal value at
        // another place.
        EXPECT_EQ(c.entry(f.library, other.id()), entry);
        EXPECT_EQ(entryOf(f.library.pendingEmbedFields.get(), other.id()), pending);

        UndoRunner::performUndo(f.library);
        // Undo goes back to the first edit and not to "no edit", so the item must still have an
        // entry. The other item's entries must have stayed where they were through the undo too.
        EXPECT_TRUE(c.entry(f.library, edited.id())); // back to its first edit
        EXPECT_EQ(c.entry(f.library, other.id()), entry);
        EXPECT_EQ(entryOf(f.library.pendingEmbedFields.get(), other.id()), pending);
    }
}

} // namespace
} // namespace vt
