/*
 * Ties the check boxes, the table's hidden columns and the saved column settings together. The
 * constructor only builds the boxes; readColumnPrefs must run once to fill them from the settings,
 * and it ends in the same showColumnVisibility a click runs. That method applies every box to the
 * table and then saves them all, so the boxes are the one state the other two are copied from.
 */
#include "log/window/LogColumnBoxes.h"

#include "log/window/LogTableModel.h"
#include "log/window/LogWindowSettings.h"
#include "platform/Preferences.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QTableView>

namespace {
constexpr int boxesPerRow = 8;
}

LogColumnBoxes::LogColumnBoxes(QTableView &table, LogWindowSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("log_column_boxes"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    int index = 0;
    for (const QString &identifier : LogTableModel::columnIdentifiers()) {
        auto *box = new QCheckBox(LogTableModel::columnTitle(identifier), this);
        box->setObjectName(identifier + QStringLiteral("_button"));
        // Fills the grid row by row: index 9 lands in row 1, column 1.
        grid->addWidget(box, index / boxesPerRow, index % boxesPerRow);
        // clicked, unlike toggled, is not emitted by setChecked, so readColumnPrefs can set the
        // boxes one by one without saving a half-read state.
        connect(box, &QCheckBox::clicked, this, &LogColumnBoxes::showColumnVisibility);
        m_boxes.insert(identifier, box);
        ++index;
    }
}

void LogColumnBoxes::readColumnPrefs()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        if (it.key() == QLatin1String("call")) {
            // The call column is back at every start, whatever was saved.
            it.value()->setChecked(true);
            continue;
        }
        const Setting<bool> *setting = m_settings.column(it.key());
        it.value()->setChecked(setting ? setting->value() : true);
    }
    showColumnVisibility();
}

void LogColumnBoxes::showColumnVisibility()
{
    const QStringList &identifiers = LogTableModel::columnIdentifiers();
    const int columns = m_table.model() ? m_table.model()->columnCount() : 0;
    for (int column = columns - 1; column >= 0; --column) {
        // A column past the end of the identifier list finds no box and is skipped.
        const QCheckBox *box = m_boxes.value(identifiers.value(column));
        if (!box)
            continue;
        m_table.setColumnHidden(column, !box->isChecked());
    }
    m_table.viewport()->update();
    saveColumnPrefs();
}

void LogColumnBoxes::saveColumnPrefs()
{
    // One write of the store for all columns, not one per column.
    Preferences store;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        if (Setting<bool> *setting = m_settings.column(it.key()))
            setting->set(it.value()->isChecked(), store);
}
