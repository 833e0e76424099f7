#pragma once

#include <QWidget>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

// The DXpedition tracker window: the call field with its add and delete
// buttons, the time-span pop-up, the alarm and floating check boxes, and the
// watched-call table. Only widgets: WatchedCallsController connects them to
// the list.
class WatchedCallsWindow : public QWidget
{
    Q_OBJECT

public:
    struct Controls
    {
        QLineEdit *trackCallTextField = nullptr;
        QPushButton *trackCallAddButton = nullptr;
        QPushButton *trackCallDeleteButton = nullptr;
        QComboBox *trackCallTimePopup = nullptr;
        QCheckBox *trackCallAlarmCheckBox = nullptr;
        QCheckBox *trackFloatingButton = nullptr;
        QTableView *dxpeditionTrackerTable = nullptr;
    };

    WatchedCallsWindow(QAbstractItemModel *model, const QStringList &timeIntervalTitles, QWidget *parent = nullptr);

    const Controls &controls() const { return m_controls; }
    // The selected rows of the table, ascending.
    QList<int> selectedRows() const;
    // Floats above the other windows, or not; a shown window stays shown.
    void setFloating(bool floating);

private:
    Controls m_controls;
};
