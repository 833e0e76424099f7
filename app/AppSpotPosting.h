#pragma once

#include "log/entry/SpotPostingHost.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <memory>

class AppController;
class SpotComposer;
class SpotWindow;

// The delegate's side of posting a spot: the spot window and its composer,
// the Log menu's items for the panel's station and the selected contact, the
// panel's Spot button; it answers the composer from the cluster controller,
// the radio and the log table.
class AppSpotPosting : public SpotPostingHost
{
public:
    explicit AppSpotPosting(AppController &app);
    ~AppSpotPosting() override;

    SpotComposer *composer() const { return m_composer.get(); }
    SpotWindow *spotWindow() const { return m_window; }
    QAction *spotStationMenuItem() const { return m_spotStation; }
    QAction *spotSelectedQSOMenuItem() const { return m_spotSelected; }
    QPushButton *spotButton() const { return m_spotButton; }

    // SpotPostingHost
    bool loggedInToCluster() const override;
    double getSplitKhz() const override;
    void sendClusterSpot(const QString &line) override;
    QSORecord returnFirstSelectedQSO() override;

private:
    AppController &m_app;
    std::unique_ptr<SpotComposer> m_composer;
    SpotWindow *m_window = nullptr; // a top-level tool window, deleted here
    // In the Log menu and the entry panel's view, which may go first.
    QPointer<QAction> m_spotStation;
    QPointer<QAction> m_spotSelected;
    QPointer<QPushButton> m_spotButton;
};
