#pragma once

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
    };

    explicit BearingPanel(Rules rules, QWidget *parent = nullptr);

    QBCompassView *compass() const { return m_compass; }
    // Brings the panel to the front.
    void openPanel();
    // Follows the program becoming active or inactive.
    void applicationActiveChanged(bool active);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Rules m_rules;
    QBCompassView *m_compass = nullptr;
    bool m_hiddenWhileInactive = false;
};
