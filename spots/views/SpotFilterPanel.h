#pragma once

#include "spots/views/SpotFilterSettings.h"

#include <QPointer>
#include <QWidget>
#include <array>

class ClusterSpotsDataSource;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

// The spot table's filter controls: band, mode, local-distance and worked
// boxes, the rejected calls, only-CQ, following the radio's band, and the
// search field with its category menu. Each control hands its new value to
// the controller, and shows the controller's filters again after every
// change; the spot table's window embeds it. Main thread.
class SpotFilterPanel : public QWidget
{
    Q_OBJECT

public:
    explicit SpotFilterPanel(ClusterSpotsDataSource &source, QWidget *parent = nullptr);

    QCheckBox *bandBox(int band) const { return m_bands[band]; }
    QCheckBox *phoneBox() const { return m_phone; }
    QCheckBox *cwBox() const { return m_cw; }
    QCheckBox *dataBox() const { return m_data; }
    QCheckBox *localBox() const { return m_local; }
    QCheckBox *workedBox() const { return m_worked; }
    QCheckBox *confirmedBox() const { return m_confirmed; }
    QCheckBox *ignoreBandBox() const { return m_ignoreBand; }
    QCheckBox *followBandBox() const { return m_followBand; }
    QCheckBox *onlyCqBox() const { return m_onlyCq; }
    QCheckBox *rejectCallsBox() const { return m_rejectCalls; }
    QCheckBox *workedTodayBox() const { return m_workedToday; }
    QLineEdit *rejectedCallsField() const { return m_rejectedCallsField; }
    QLineEdit *localDistanceField() const { return m_localDistanceField; }
    QLabel *unitLabel() const { return m_unitLabel; }
    QLineEdit *searchField() const { return m_searchField; }
    QToolButton *searchMenuButton() const { return m_searchMenuButton; }
    QProgressBar *busyIndicator() const { return m_busy; }

    // How long an emptied search field waits before it takes the focus back.
    static constexpr int restoreFocusDelayMs = 750;

private:
    void buildControls();
    void addSearchCategory();
    void connectControls();
    void showFilters();
    void boxClicked(QCheckBox *box);
    void rejectedCallsEdited();
    void localDistanceEdited();
    void searchEdited(const QString &text);
    void enableBoxes(bool enabled);

    ClusterSpotsDataSource &m_source;
    std::array<QCheckBox *, SpotFilterSettings::bandCount> m_bands{};
    QCheckBox *m_phone = nullptr;
    QCheckBox *m_cw = nullptr;
    QCheckBox *m_data = nullptr;
    QCheckBox *m_local = nullptr;
    QCheckBox *m_worked = nullptr;
    QCheckBox *m_confirmed = nullptr;
    QCheckBox *m_ignoreBand = nullptr;
    QCheckBox *m_followBand = nullptr;
    QCheckBox *m_onlyCq = nullptr;
    QCheckBox *m_rejectCalls = nullptr;
    QCheckBox *m_workedToday = nullptr;
    QLineEdit *m_rejectedCallsField = nullptr;
    QLineEdit *m_localDistanceField = nullptr;
    QLabel *m_unitLabel = nullptr;
    QLineEdit *m_searchField = nullptr;
    QToolButton *m_searchMenuButton = nullptr;
    QProgressBar *m_busy = nullptr;
};
