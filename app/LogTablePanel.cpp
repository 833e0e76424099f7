#include "app/LogTablePanel.h"

#include "app/AppFormatters.h"
#include "log/store/QSODataSource.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// The shown list as it was at the last reload: rows never change under the
// view between two reloads.
class LogTableModel : public QAbstractTableModel
{
public:
    enum Column { Call, Start, Band, Mode, Frequency, Distance, ColumnCount };

    explicit LogTableModel(QObject *parent)
        : QAbstractTableModel(parent)
    {
    }

    void setRecords(QSOList records)
    {
        beginResetModel();
        m_records = std::move(records);
        endResetModel();
    }

    const QSOList &records() const { return m_records; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_records.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_records.size())
            return {};
        const QSORecord &qso = m_records.at(index.row());
        if (!qso)
            return {};
        switch (index.column()) {
        case Call: return qso->call();
        case Start: return QLocale::c().toString(qso->qso_start().toUTC(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case Band: return qso->band_rx();
        case Mode: return qso->mode();
        case Frequency: return qso->rx_frequency() > 0 ? AppFormatters::formatKHz(qso->rx_frequency() * 1000.0) : QString();
        case Distance: return qso->distance() > 0 ? AppFormatters::formatDistance(qso->distance()) : QString();
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        switch (section) {
        case Call: return QStringLiteral("Call");
        case Start: return QStringLiteral("Start (UTC)");
        case Band: return QStringLiteral("Band");
        case Mode: return QStringLiteral("Mode");
        case Frequency: return QStringLiteral("kHz");
        case Distance: return QStringLiteral("Distance");
        default: return {};
        }
    }

private:
    QSOList m_records;
};

LogTablePanel::LogTablePanel(QSODataSource &dataSource, QWidget *parent)
    : QWidget(parent)
    , m_dataSource(dataSource)
    , m_model(new LogTableModel(this))
    , m_table(new QTableView(this))
    , m_statusLine(new QLabel(this))
{
    setObjectName(QStringLiteral("log_panel"));
    m_table->setObjectName(QStringLiteral("log_table"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setDefaultSectionSize(20);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    m_statusLine->setObjectName(QStringLiteral("log_status_text_field"));
    layout->addWidget(m_statusLine);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &LogTablePanel::selectionChanged);
}

LogTablePanel::~LogTablePanel() = default;

// The selected records stay selected where they are after the reload.
void LogTablePanel::reloadLogTable()
{
    const QSOList selected = selectedQSOs();
    m_model->setRecords(m_dataSource.getQualifiedLogArrayPointer());
    if (!selected.isEmpty()) {
        QList<qsizetype> rows;
        const QSOList &records = m_model->records();
        for (qsizetype row = 0; row < records.size(); ++row)
            if (selected.contains(records.at(row)))
                rows.append(row);
        selectRows(rows);
    }
    emit selectionChanged();
}

QList<qsizetype> LogTablePanel::selectedRows() const
{
    QList<qsizetype> rows;
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QSOList LogTablePanel::selectedQSOs() const
{
    QSOList selected;
    for (const qsizetype row : selectedRows())
        if (row < m_model->records().size())
            selected.append(m_model->records().at(row));
    return selected;
}

// Rows are numbers of the shown list as it is now, which the table may not
// show yet (the log was sorted since the last reload).
void LogTablePanel::selectRows(const QList<qsizetype> &rows)
{
    if (m_model->records() != m_dataSource.getQualifiedLogArrayPointer())
        m_model->setRecords(m_dataSource.getQualifiedLogArrayPointer());
    QItemSelection selection;
    for (const qsizetype row : rows) {
        if (row < 0 || row >= m_model->rowCount())
            continue;
        selection.select(m_model->index(int(row), 0), m_model->index(int(row), LogTableModel::ColumnCount - 1));
    }
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!rows.isEmpty())
        m_table->scrollTo(m_model->index(int(rows.first()), 0));
}

void LogTablePanel::deselectAllRows()
{
    m_table->clearSelection();
}

void LogTablePanel::focusLogTable()
{
    window()->raise();
    m_table->setFocus();
}

void LogTablePanel::setLogStatusText(const QString &text)
{
    m_statusLine->setText(text);
}

QString LogTablePanel::logStatusText() const
{
    return m_statusLine->text();
}
