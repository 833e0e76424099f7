#include "rotor/BearingPanel.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Panels that keep their frame where the program keeps it between runs.
struct KeptFrame
{
    QByteArray frame;

    std::unique_ptr<BearingPanel> panel()
    {
        BearingPanel::Rules rules;
        rules.savedFrame = [this] { return frame; };
        rules.saveFrame = [this](const QByteArray &saved) { frame = saved; };
        return std::make_unique<BearingPanel>(std::move(rules));
    }
};

QRect screenRoom() { return QGuiApplication::primaryScreen()->availableGeometry(); }

} // namespace

// Without a window manager a window nobody places opens at the top-left
// corner, over the main window's menus; the panel places itself on screen.
TEST(BearingPanelPlace, TheFirstOpeningIsWholeOnScreenAwayFromTheTopLeftCorner)
{
    KeptFrame kept;
    std::unique_ptr<BearingPanel> panel = kept.panel();
    panel->openPanel();
    EXPECT_TRUE(screenRoom().contains(panel->frameGeometry())) << panel->frameGeometry().x() << ","
                                                               << panel->frameGeometry().y();
    EXPECT_GT(panel->frameGeometry().left(), screenRoom().left() + screenRoom().width() / 2);
    EXPECT_GT(panel->frameGeometry().top(), screenRoom().top());
}

// Where the operator put it comes back at the next run; a frame kept from a
// screen that is gone does not leave the panel out of sight.
TEST(BearingPanelPlace, TheNextRunOpensItWhereItWasUnlessThatIsOffScreen)
{
    KeptFrame kept;
    {
        std::unique_ptr<BearingPanel> panel = kept.panel();
        panel->openPanel();
        panel->move(screenRoom().topLeft() + QPoint(40, 90));
        panel->close();
    }
    ASSERT_FALSE(kept.frame.isEmpty());
    const QPoint moved = screenRoom().topLeft() + QPoint(40, 90);
    {
        std::unique_ptr<BearingPanel> next = kept.panel();
        next->openPanel();
        // Within the frame's width: a hidden window does not know its frame yet.
        EXPECT_LE((next->pos() - moved).manhattanLength(), 4) << next->pos().x() << "," << next->pos().y();
        next->move(screenRoom().bottomRight() + QPoint(2000, 2000));
        next->close();
    }
    std::unique_ptr<BearingPanel> last = kept.panel();
    last->openPanel();
    EXPECT_TRUE(screenRoom().contains(last->frameGeometry()))
        << last->frameGeometry().x() << "," << last->frameGeometry().y() << " " << last->frameGeometry().width() << "x"
        << last->frameGeometry().height() << " in " << screenRoom().width() << "x" << screenRoom().height();
}
