/*
 * Checks the different ways of turning a widget into an image, using a small window with a label
 * and a slider. A picture passes when it isn't one flat colour and has the size of the widget.
 * Missing or zero-sized widgets must give a null image.
 */
#include "core/widgets/ViewSnapshots.h"

#include "core/widgets/QBSliderCell.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Drawn: more than one colour in the picture.
bool showsSomething(const QImage &image)
{
    // Comes first because pixel(0, 0) below needs at least one pixel.
    if (image.isNull() || image.width() == 0)
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// The layout makes label and slider children of the window, which deletes them, so a Panel needs
// no destructor. The window is shown at once so that the children are laid out before a picture is
// taken.
struct Panel
{
    QWidget window;
    QLabel *label = new QLabel(u"Radio settings"_qs);
    QBSliderCell *slider = new QBSliderCell(Qt::Horizontal);

    Panel()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(label);
        layout->addWidget(slider);
        slider->setRange(0, 100);
        slider->setValue(40);
        window.resize(240, 90);
        window.show();
    }
};

} // namespace

TEST(ViewSnapshots, EveryPathGivesAPicture)
{
    Panel panel;
    using Snapshot = QImage (*)(QWidget *);
    // The functions share one signature, so a single loop can run them; the path number in a
    // failure is the position in this array.
    const Snapshot snapshots[] = {&ViewSnapshots::prefsScreenShot, &ViewSnapshots::imageRepresentation,
                                  &ViewSnapshots::imageDrawn, &ViewSnapshots::screenShot,
                                  &ViewSnapshots::screenShotExperimental};
    int path = 0;
    for (Snapshot snapshot : snapshots) {
        const QImage image = snapshot(&panel.window);
        EXPECT_TRUE(showsSomething(image)) << "path " << path;
        ++path;
        // Images are in device pixels. A 240 wide window at ratio 2 gives 480, and dividing brings
        // it back to 240.
        EXPECT_EQ(image.size() / image.devicePixelRatio(), panel.window.size());
    }
    // Given a child, it pictures that child alone and not the window around it.
    const QImage ofWindow = ViewSnapshots::screenshotOfWindow(panel.slider);
    EXPECT_TRUE(showsSomething(ofWindow));
    EXPECT_EQ(ofWindow.size() / ofWindow.devicePixelRatio(), panel.slider->size());
}

TEST(ViewSnapshots, SliderCellAloneIsDrawn)
{
    QBSliderCell slider;
    slider.resize(120, 24);
    slider.setValue(50);
    EXPECT_TRUE(showsSomething(ViewSnapshots::prefsScreenShot(&slider)));
    EXPECT_TRUE(showsSomething(ViewSnapshots::imageRepresentation(&slider)));

    slider.setKnobOn(QPixmap(8, 8));
    EXPECT_EQ(slider.knobOn().size(), QSize(8, 8));
    // Setting one knob picture leaves the other unset.
    EXPECT_TRUE(slider.knobOff().isNull());
    EXPECT_TRUE(slider.property("knobOn").isValid());
}

TEST(ViewSnapshots, NothingForNoView)
{
    QWidget empty;
    empty.resize(0, 0);
    EXPECT_TRUE(ViewSnapshots::prefsScreenShot(nullptr).isNull());
    EXPECT_TRUE(ViewSnapshots::imageDrawn(&empty).isNull());
    EXPECT_TRUE(ViewSnapshots::screenshotOfWindow(&empty).isNull());
}
