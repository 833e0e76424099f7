#pragma once

#include <QByteArray>
#include <QWidget>
#include <functional>

class QBCompassView;

// The floating window that holds the compass. It hides while the program is
// in the background unless the operator asked it to float, and tells its
// owner when the operator closes it so it is not reopened at the next start.
class BearingPanel : public QWidget
{
    Q_OBJECT

public:
    struct Rules
    {
        // "float_bearing_display": stay on screen while another program is active.
        std::function<bool()> floats;
        // The operator closed the panel.
        std::function<void()> closed;
        // The frame kept from the last run (QWidget::saveGeometry); empty: none.
        std::function<QByteArray()> savedFrame;
        // The panel moved or changed size: its frame to keep for the next run.
        std::function<void(const QByteArray &)> saveFrame;
    };

    explicit BearingPanel(Rules rules, QWidget *parent = nullptr);

    QBCompassView *compass() const { return m_compass; }
    // Brings the panel to the front; the first time where it was last, when
    // that is still on a screen, else at the screen's bottom-right corner.
    void openPanel();
    // Follows the program becoming active or inactive.
    void applicationActiveChanged(bool active);

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeOnScreen();
    void keepFrame();

    Rules m_rules;
    bool m_placed = false;
    QBCompassView *m_compass = nullptr;
    bool m_hiddenWhileInactive = false;
};
