/*
 * Checks how a table of replaceable calls is completed and put in force. The tests build tables
 * with some calls left empty, and the gaps are expected to be filled from the type's own system().
 * Scoped tables nest by block, so the checks after each closing brace rely on the inner table
 * being destroyed before the outer one.
 */
#include "platform/CallTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vt {
namespace {

// A table whose "system" calls answer with their own names.
struct Calls {
    std::function<std::string()> first;
    std::function<std::string()> second;
    // Not a system call: never filled in.
    std::function<std::string()> note;

    static Calls system()
    {
        Calls calls;
        calls.first = [] { return std::string("system first"); };
        calls.second = [] { return std::string("system second"); };
        calls.note = [] { return std::string("system note"); };
        return calls;
    }
    // Leaves out note, which is all that sets it apart from the other two, since system() fills
    // all three.
    static constexpr auto members() { return std::tuple { &Calls::first, &Calls::second }; }
};

// An empty second leaves that call unset instead of making it return an empty string, so
// answering("inner") gives a table with a gap to fill.
Calls answering(std::string first, std::string second = {})
{
    Calls calls;
    calls.first = [first] { return first; };
    if (!second.empty())
        calls.second = [second] { return second; };
    return calls;
}

TEST(CallTableTest, EmptyCallsBecomeTheSystemsAndGivenOnesStay)
{
    const Calls filled = CallTable::orSystem(answering("mine"));
    EXPECT_EQ(filled.first(), "mine");
    EXPECT_EQ(filled.second(), "system second");
    // system() does supply a note, so an empty one here shows that the system's table is not
    // copied whole.
    EXPECT_FALSE(filled.note);

    const Calls none = CallTable::orSystem(Calls {});
    EXPECT_EQ(none.first(), "system first");
    EXPECT_EQ(none.second(), "system second");
}

TEST(CallTableTest, AScopedTableIsInForceUntilItEndsAndThenTheOneBeforeIs)
{
    EXPECT_EQ(CallTable::current<Calls>().first(), "system first");
    {
        const CallTable::Scoped<Calls> outer(answering("outer", "outer second"));
        EXPECT_EQ(CallTable::current<Calls>().first(), "outer");
        {
            const CallTable::Scoped<Calls> inner(answering("inner"));
            EXPECT_EQ(CallTable::current<Calls>().first(), "inner");
            // What the inner one leaves empty is the system's, not the outer's.
            EXPECT_EQ(CallTable::current<Calls>().second(), "system second");
        }
        EXPECT_EQ(CallTable::current<Calls>().first(), "outer");
        EXPECT_EQ(CallTable::current<Calls>().second(), "outer second");
    }
    EXPECT_EQ(CallTable::current<Calls>().first(), "system first");
}

} // namespace
} // namespace vt
