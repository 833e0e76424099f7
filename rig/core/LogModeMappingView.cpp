/*
 * Lays out the mapping table above a check box and a button, and connects them to the data source.
 * The operator's clicks go to the source; its signals come back to set the check box and to select
 * a row.
 */
#include "rig/core/LogModeMappingView.h"

#include "rig/core/LogModeMappingDataSource.h"
#include "rig/core/LogModeMappingTableModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

LogModeMappingView::LogModeMappingView(LogModeMappingDataSource &source, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
    , m_model(new LogModeMappingTableModel(source, [] { return QApplication::palette().text().color(); }, this))
    , m_table(new QTableView(this))
    , m_enabled(new QCheckBox(tr("Write mapped modes into the log"), this))
    , m_defaults(new QPushButton(tr("Defaults"), this))
{
    setObjectName(QStringLiteral("logModeMappingView"));
    m_table->setObjectName(QStringLiteral("logModesTable"));
    m_enabled->setObjectName(QStringLiteral("mappingEnabledCheckBox"));
    m_defaults->setObjectName(QStringLiteral("defaultsButton"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    // Read once here, because the signal connected below reports only later settings.
    m_enabled->setChecked(source.mappingEnabled());

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_enabled);
    buttons->addStretch();
    buttons->addWidget(m_defaults);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);

    // Uses clicked, which Qt emits for the operator's action but not for setChecked(), so a state
    // coming from the source is not sent back to it.
    connect(m_enabled, &QCheckBox::clicked, &source, &LogModeMappingDataSource::mappingEnabledChanged);
    connect(&source, &LogModeMappingDataSource::mappingEnabledSet, m_enabled, &QCheckBox::setChecked);
    connect(m_defaults, &QPushButton::clicked, &source, &LogModeMappingDataSource::setToDefaults);
    connect(&source, &LogModeMappingDataSource::rowSet, this, &LogModeMappingView::selectRow);
}

void LogModeMappingView::selectRow(int row)
{
    // Leaves just the given row selected, then scrolls its log mode cell into view, in case the
    // row lies outside the visible part.
    m_table->clearSelection();
    m_table->selectRow(row);
    m_table->scrollTo(m_model->index(row, LogModeMappingTableModel::LogModeColumn));
}
