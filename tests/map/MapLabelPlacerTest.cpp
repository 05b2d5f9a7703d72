/*
 * Runs one table of label boxes through MapLabelPlacer::place and compares the indexes it keeps,
 * within bounds of 200 by 100 and with a gap of 3.
 */
#include "map/MapLabelPlacer.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(MapLabelPlacerTest, LabelsAreKeptByRankWhereTheyFitAlone)
{
    const QRectF bounds(0, 0, 200, 100);
    using C = MapLabelPlacer::Candidate;
    struct Case {
        const char* what;
        QList<C> candidates;
        int limit;
        QList<int> kept;
    };
    // The first box ends at x = 50. One starting at 52 leaves 2, less than the gap of 3, and is
    // dropped; one at 54 leaves 4 and stays. In the case of the dropped label, the third box at 74
    // overlaps only the second (40 to 80), which has itself lost to the first.
    const Case cases[] = {
        { "apart, all kept", { { { 10, 10, 40, 12 }, 1 }, { { 100, 10, 40, 12 }, 1 } }, 10, { 0, 1 } },
        { "overlapping, the more important wins though offered later",
            { { { 10, 10, 40, 12 }, 5 }, { { 30, 15, 40, 12 }, 1 } }, 10, { 1 } },
        { "equal ranks: the first offered wins", { { { 10, 10, 40, 12 }, 2 }, { { 30, 15, 40, 12 }, 2 } }, 10,
            { 0 } },
        { "closer than the gap counts as overlapping",
            { { { 10, 10, 40, 12 }, 1 }, { { 52, 10, 40, 12 }, 2 } }, 10, { 0 } },
        { "just beyond the gap is clear", { { { 10, 10, 40, 12 }, 1 }, { { 54, 10, 40, 12 }, 2 } }, 10,
            { 0, 1 } },
        { "a label across the edge is dropped, the next one kept",
            { { { 180, 10, 40, 12 }, 1 }, { { 150, 10, 40, 12 }, 2 } }, 10, { 1 } },
        { "an empty box is never kept", { { { 10, 10, 0, 12 }, 1 } }, 10, {} },
        { "a dropped label blocks nothing",
            { { { 10, 10, 40, 12 }, 1 }, { { 40, 10, 40, 12 }, 2 }, { { 74, 10, 40, 12 }, 3 } }, 10,
            { 0, 2 } },
        { "no more than the limit",
            { { { 0, 0, 10, 10 }, 1 }, { { 50, 0, 10, 10 }, 1 }, { { 100, 0, 10, 10 }, 1 } }, 2, { 0, 1 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapLabelPlacer::place(c.candidates, bounds, 3, c.limit), c.kept) << c.what;
}

} // namespace
} // namespace vt
