#include "library/UndoableAction.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using A = UndoableAction;

TEST(UndoableActionTest, EditCasesAreTheEightAnnotationEdits)
{
    int edits = 0;
    for (const A& action : { A { A::Reorder {} }, A { A::EditRating {} }, A { A::EditOrientation {} },
             A { A::EditGPSTrust {} }, A { A::EditLabel {} }, A { A::EditCaption {} }, A { A::EditField {} },
             A { A::EditListField {} }, A { A::EditLocationShown {} }, A { A::AddItems {} } })
        edits += action.isEdit() ? 1 : 0;
    EXPECT_EQ(edits, 8);
    EXPECT_EQ(std::variant_size_v<A::Payload>, 20u);
}

} // namespace
} // namespace vt
