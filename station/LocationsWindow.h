#pragma once

#include <QWidget>

class LocationsTableModel;
class QPushButton;
class QTableView;
class StationProfiles;

// The locations window: the table of station profiles with its Add, Delete
// and Apply buttons. Delete is enabled with at least one selected row, Apply
// with exactly one.
class LocationsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit LocationsWindow(StationProfiles &profiles, QWidget *parent = nullptr);
    ~LocationsWindow() override;

    // Brings the window to the front as the key window.
    void locationsWindow();

    QTableView *table() const { return m_table; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *applyButton() const { return m_apply; }
    // The selected rows, ascending.
    QList<int> selectedRows() const;

private:
    void tableViewSelectionDidChange();

    StationProfiles &m_profiles;
    LocationsTableModel *m_model;
    QTableView *m_table;
    QPushButton *m_add;
    QPushButton *m_delete;
    QPushButton *m_apply;
};
