#pragma once

#include <QHash>
#include <QWidget>

class LogWindowSettings;
class QCheckBox;
class QTableView;

// The log window's column check boxes, one per column of the log table
// (named after the column identifier with "_button" appended), each bound to
// its column preference. A click hides or shows the column at once and saves
// every box.
class LogColumnBoxes : public QWidget
{
    Q_OBJECT

public:
    LogColumnBoxes(QTableView &table, LogWindowSettings &settings, QWidget *parent = nullptr);

    // The "call" box on whatever was saved, every other box from its
    // preference; then the columns follow the boxes.
    void readColumnPrefs();
    // Hides each column whose box is off and shows it when on, redraws the
    // table and saves the boxes. A column with no box keeps its visibility.
    void showColumnVisibility();
    // Every box's state under its preference, the "call" box included.
    void saveColumnPrefs();

    QCheckBox *box(const QString &identifier) const { return m_boxes.value(identifier); }

private:
    QTableView &m_table;
    LogWindowSettings &m_settings;
    QHash<QString, QCheckBox *> m_boxes;
};
