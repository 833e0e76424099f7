#pragma once

#include <QWidget>

class HistoryDataSource;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QTableView;
class QToolButton;
class SpotHistoryHost;
class SpotHistoryTableModel;

// The History page: three search fields and the confirmation pop-up, the
// skimmer box, the age pop-up, the status line, the blinking auto-scroll
// indicator and the two-column table. Its rows are the list the history
// last published; a selected row stays where it is on screen while spots
// arrive, and without one the newest spot shows.
class SpotHistoryWindow : public QWidget
{
    Q_OBJECT

public:
    SpotHistoryWindow(HistoryDataSource &source, SpotHistoryHost &host, QWidget *parent = nullptr);

    // A double click: the picture in the first column, else a lookup and a tune.
    void myDoubleClickAction(const QModelIndex &index);
    void scrollingDisabledButtonPressed();

    QTableView *historyTable() const { return m_table; }
    SpotHistoryTableModel *model() const { return m_model; }
    QLineEdit *callSearchField() const { return m_callSearch; }
    QLineEdit *bandSearchField() const { return m_bandSearch; }
    QLineEdit *modeSearchField() const { return m_modeSearch; }
    QComboBox *confirmedStatusPopup() const { return m_confirmed; }
    QComboBox *ageHistoryPopup() const { return m_age; }
    QCheckBox *showSkimmersButton() const { return m_skimmers; }
    QLabel *historyStatusTextField() const { return m_status; }
    QToolButton *scrollingDisabledButton() const { return m_indicator; }

private:
    void buildControls();
    void connectControls();
    void searchFieldChanged();
    void refreshTable();
    void restoreSelection();
    void selectionDidChange();
    void blink();
    void setIndicator(bool red);

    HistoryDataSource &m_source;
    SpotHistoryHost &m_host;
    SpotHistoryTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QLineEdit *m_callSearch = nullptr;
    QLineEdit *m_bandSearch = nullptr;
    QLineEdit *m_modeSearch = nullptr;
    QComboBox *m_confirmed = nullptr;
    QComboBox *m_age = nullptr;
    QCheckBox *m_skimmers = nullptr;
    QLabel *m_status = nullptr;
    QToolButton *m_indicator = nullptr;
    bool m_indicatorRed = false;
    bool m_refreshing = false;
};
