#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTableView;
class SchedulesDataSource;

// The Schedules page: the blinking UTC clock, the "Schedules" and "Beacons"
// boxes with the beacon band, the timetable, its buttons and context menu,
// and the status line. Shows what the data source holds and hands every
// action to it.
class SchedulesWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SchedulesWindow(SchedulesDataSource &source, QWidget *parent = nullptr);

    QTableView *schedulesTable() const { return m_table; }
    QCheckBox *schedulesEnabledCheckBox() const { return m_schedulesBox; }
    QCheckBox *beaconsEnabledCheckBox() const { return m_beaconsBox; }
    QComboBox *beaconBandPopup() const { return m_bandPopup; }
    QPushButton *nowButton() const { return m_nowButton; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QLabel *utcTextField() const { return m_clock; }
    QLabel *schedulesStatusTextField() const { return m_status; }
    QMenu *schedulesContextMenu() const { return m_contextMenu; }
    QAction *schedulesTuneToMenuItem() const { return m_tuneToItem; }

private:
    void buildControls();
    void connectSource();
    void showSwitches();
    void selectRow(int row);
    void showSelection();
    void showSortIndicator();
    void openContextMenu(const QPoint &position);

    SchedulesDataSource &m_source;
    QTableView *m_table = nullptr;
    QCheckBox *m_schedulesBox = nullptr;
    QCheckBox *m_beaconsBox = nullptr;
    QComboBox *m_bandPopup = nullptr;
    QPushButton *m_nowButton = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_ncdxfButton = nullptr;
    QLabel *m_clock = nullptr;
    QLabel *m_status = nullptr;
    QMenu *m_contextMenu = nullptr;
    QAction *m_tuneToItem = nullptr;
};
