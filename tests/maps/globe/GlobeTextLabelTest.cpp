#include "maps/globe/GlobeColours.h"
#include "maps/globe/GlobeTextLabel.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
int textLabelOpaquePixels(const QImage &image)
{
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return opaque;
}
} // namespace

// Slot 0's label is drawn fully transparent; other labels show their text;
// an empty text gives no label and says why.
TEST(GlobeTextLabel, labelsAreArgbPicturesOfTheirText)
{
    const QImage label = GlobeTextLabel::textToPixMap(12.0, 2.0, QStringLiteral("JA1XYZ"), Qt::red, true);
    ASSERT_FALSE(label.isNull());
    EXPECT_EQ(label.format(), QImage::Format_ARGB32);
    EXPECT_GT(textLabelOpaquePixels(label), 10);

    const QImage hidden = GlobeTextLabel::textToPixMap(12.0, 1.0, QStringLiteral("JA1XYZ"), Qt::transparent, false);
    ASSERT_FALSE(hidden.isNull());
    EXPECT_EQ(textLabelOpaquePixels(hidden), 0);

    LogCapture log;
    EXPECT_TRUE(GlobeTextLabel::textToPixMap(12.0, 1.0, QString(), Qt::red, false).isNull());
    EXPECT_TRUE(log.contains("textToPixMap:error:null string"));
}

// Slot 0 (age 9) takes the default colour; the spot colours follow the
// operator's.
TEST(GlobeTextLabel, ageColoursFollowTheTrackColours)
{
    GlobeColours colours;
    EXPECT_EQ(colours.forAge(GlobeColours::ageSlotZero), nullptr);
    EXPECT_EQ(colours.forAge(GlobeColours::ageOld), colours.attributeSetPropagationGrey);
    colours.setTrackColors(Qt::magenta, Qt::green, Qt::blue, Qt::white);
    EXPECT_EQ(colours.forAge(GlobeColours::ageFresh)->diffuseColour, QVector3D(0, 1, 0));
    EXPECT_EQ(colours.forAge(GlobeColours::ageRecent)->diffuseColour, QVector3D(0, 0, 1));
    EXPECT_EQ(colours.attributeSetPurple->diffuseColour, QVector3D(1, 0, 1));
}
