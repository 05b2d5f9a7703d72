/*
 * Checks the bookkeeping behind an editable text field. EditDraft keeps the stored value and the
 * text being typed: reseed brings in a value from outside, end closes an entry, and cancel or
 * stored makes the two texts equal again. The optional results tell the field what to do, and no
 * result means that there is nothing to show or store.
 */
#include "infopane/EditDraft.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(EditDraftTest, ANewValueShowsOnlyWhenItChangedAndNothingIsTyped)
{
    struct Case {
        const char* name;
        QString seed;
        bool typing;
        std::optional<QString> shown;
        QString value; // what an entry ending now would compare with
    };
    // An optional holding an empty text asks the field to show itself empty, while std::nullopt
    // leaves it as it is. During typing the value stays "old", so the entry is still compared with
    // the text it began from.
    const Case cases[] = {
        { "a new value", QStringLiteral("new"), false, QStringLiteral("new"), QStringLiteral("new") },
        { "the same value", QStringLiteral("old"), false, std::nullopt, QStringLiteral("old") },
        { "a new value while typing", QStringLiteral("new"), true, std::nullopt, QStringLiteral("old") },
        { "emptied (mixed)", QString(), false, QString(), QString() },
    };
    for (const Case& c : cases) {
        EditDraft draft(QStringLiteral("old"));
        EXPECT_EQ(draft.reseed(c.seed, c.typing), c.shown) << c.name;
        EXPECT_EQ(draft.value(), c.value) << c.name;
    }
}

TEST(EditDraftTest, AValueSeenWhileTypingIsNotShownAfterwards)
{
    EditDraft draft(QStringLiteral("old"));
    EXPECT_EQ(draft.reseed(QStringLiteral("new"), true), std::nullopt);
    // The first call has already noted "new" as seen, so the same seed is not news after typing
    // ends; only a further change is shown.
    EXPECT_EQ(draft.reseed(QStringLiteral("new"), false), std::nullopt);
    EXPECT_EQ(draft.reseed(QStringLiteral("newer"), false), QStringLiteral("newer"));
}

TEST(EditDraftTest, AnEntryEndsWithTheCleanTextStoredWhereItDiffers)
{
    struct Case {
        const char* name;
        bool typing;
        QString typed;
        bool lines;
        std::optional<EditDraft::End> end;
    };
    // End lists clean, reshow and store. Reshow is true when cleaning altered the typed text,
    // store when the clean text differs from the value. The last case separates them: the control
    // character is dropped, which must be shown, but what remains is "old" again, so nothing is
    // stored.
    const Case cases[] = {
        { "nothing typed", false, QStringLiteral("other"), false, std::nullopt },
        { "a changed text", true, QStringLiteral("other"), false,
            EditDraft::End { QStringLiteral("other"), false, true } },
        { "the value again", true, QStringLiteral("old"), false,
            EditDraft::End { QStringLiteral("old"), false, false } },
        { "a tab becomes a space", true, QStringLiteral("o\tld"), false,
            EditDraft::End { QStringLiteral("o ld"), true, true } },
        { "a line break in one line", true, QStringLiteral("a\nb"), false,
            EditDraft::End { QStringLiteral("a b"), true, true } },
        { "a line break kept", true, QStringLiteral("a\nb"), true,
            EditDraft::End { QStringLiteral("a\nb"), false, true } },
        { "cleaned to the value", true, QStringLiteral("\x01old"), false,
            EditDraft::End { QStringLiteral("old"), true, false } },
    };
    for (const Case& c : cases) {
        const EditDraft draft(QStringLiteral("old"));
        // end() takes the flag by reference and clears it, so it needs a variable of its own; the
        // cases are const.
        bool typing = c.typing;
        const std::optional<EditDraft::End> end = draft.end(typing, c.typed, c.lines);
        EXPECT_FALSE(typing) << c.name;
        ASSERT_EQ(end.has_value(), c.end.has_value()) << c.name;
        if (!end)
            continue;
        EXPECT_EQ(end->clean, c.end->clean) << c.name;
        EXPECT_EQ(end->reshow, c.end->reshow) << c.name;
        EXPECT_EQ(end->store, c.end->store) << c.name;
    }
}

TEST(EditDraftTest, CancelBringsBackTheValueAndAStoredTextBecomesIt)
{
    EditDraft draft(QStringLiteral("old"));
    draft.typed(QStringLiteral("typed"));
    EXPECT_EQ(draft.draft(), QStringLiteral("typed"));
    EXPECT_EQ(draft.cancel(), QStringLiteral("old"));
    EXPECT_EQ(draft.draft(), QStringLiteral("old"));

    // A stored text becomes both value and draft, so ending an entry with that same text asks for
    // no second store.
    draft.stored(QStringLiteral("kept"));
    EXPECT_EQ(draft.value(), QStringLiteral("kept"));
    EXPECT_EQ(draft.draft(), QStringLiteral("kept"));
    bool typing = true;
    EXPECT_FALSE(draft.end(typing, QStringLiteral("kept"), false)->store);
}

} // namespace
} // namespace vt
