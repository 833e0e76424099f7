/*
 * Declares a widget that borrows its data source and owns its model and controls as Qt children.
 */
#pragma once

#include <QWidget>

class LogModeMappingDataSource;
class LogModeMappingTableModel;
class QCheckBox;
class QPushButton;
class QTableView;

// The mapping table with its switch and its defaults button.
class LogModeMappingView : public QWidget
{
    Q_OBJECT

public:
    explicit LogModeMappingView(LogModeMappingDataSource &source, QWidget *parent = nullptr);

    QTableView *logModesTable() const { return m_table; }
    QCheckBox *mappingEnabledCheckBox() const { return m_enabled; }
    QPushButton *defaultsButton() const { return m_defaults; }

private:
    void selectRow(int row);

    // Kept by reference, so the source must outlive the view.
    LogModeMappingDataSource &m_source;
    // Deleted by Qt with the view, its parent.
    LogModeMappingTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QCheckBox *m_enabled = nullptr;
    QPushButton *m_defaults = nullptr;
};
