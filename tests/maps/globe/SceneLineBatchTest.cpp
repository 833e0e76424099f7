#include "maps/globe/SceneLineBatch.h"

#include <gtest/gtest.h>

// Strips drawn as one batch: each strip's neighbouring points joined, never
// the end of one strip to the start of the next, in the order they came.
TEST(SceneLineBatch, stripsBecomeSeparateSegmentsInOrder)
{
    SceneLineBatch batch;
    const SceneLineBatch::Key key;
    const QVector3D red(1, 0, 0), blue(0, 0, 1);
    batch.addStrip(key, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {red, red, red});
    batch.addStrip(key, {{5, 5, 5}}, {blue});                // too short: not drawn
    batch.addStrip(key, {{2, 0, 0}, {3, 0, 0}}, {blue, red}); // colour count matches
    batch.addStrip(key, {{7, 0, 0}, {8, 0, 0}}, {blue});      // colour count does not
    EXPECT_EQ(batch.points().size(), 5u);
    EXPECT_EQ(batch.colours().back(), red);
    EXPECT_EQ(batch.indices(), (std::vector<unsigned>{0, 1, 1, 2, 3, 4}));
}

// A strip of another width, smoothing or transform cannot join: it would be
// drawn with the batch's.
TEST(SceneLineBatch, acceptsOnlyStripsDrawnAlike)
{
    SceneLineBatch batch;
    SceneLineBatch::Key key;
    EXPECT_TRUE(batch.accepts(key));
    batch.addStrip(key, {{0, 0, 0}, {1, 0, 0}}, {{1, 1, 1}, {1, 1, 1}});
    SceneLineBatch::Key finer = key;
    finer.lineWidth = 0.9f;
    SceneLineBatch::Key rough = key;
    rough.antiAlias = false;
    SceneLineBatch::Key moved = key;
    moved.model.translate(0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(batch.accepts(key));
    EXPECT_FALSE(batch.accepts(finer));
    EXPECT_FALSE(batch.accepts(rough));
    EXPECT_FALSE(batch.accepts(moved));
    batch.clear();
    EXPECT_TRUE(batch.empty());
    EXPECT_TRUE(batch.accepts(finer));
}

// Segments the caller calls hidden are left out, judged where the key's
// transform puts them; the rest keep their order. A strip hidden whole adds
// nothing, so the batch stays open to strips drawn otherwise.
TEST(SceneLineBatch, leavesOutHiddenSegments)
{
    SceneLineBatch batch;
    SceneLineBatch::Key moved;
    moved.model.translate(10.0f, 0.0f, 0.0f);
    const auto beyondEleven = [](const QVector3D &from, const QVector3D &to) {
        return from.x() >= 11.0f && to.x() >= 11.0f;
    };
    const QVector3D grey(0.5f, 0.5f, 0.5f);
    batch.addStrip(moved, {{2, 0, 0}, {3, 0, 0}}, {grey, grey}, beyondEleven);
    EXPECT_TRUE(batch.empty());
    EXPECT_TRUE(batch.points().empty());
    SceneLineBatch::Key other;
    EXPECT_TRUE(batch.accepts(other));

    batch.addStrip(moved, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {grey, grey, grey, grey}, beyondEleven);
    EXPECT_EQ(batch.points().size(), 4u);
    EXPECT_EQ(batch.indices(), (std::vector<unsigned>{0, 1, 2, 3})); // 11 to 12 left out
}
