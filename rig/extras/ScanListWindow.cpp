/*
 * Lays out the scan list's table, buttons and delay field and ties them to the data source. User
 * actions go to the source as plain calls, and its signals bring back the tuned row, the scanning
 * state and a reloaded delay. The window keeps no list data of its own. Drops pass through a table
 * class that filters by where the drag began, before the model checks what it holds.
 */
#include "rig/extras/ScanListWindow.h"

#include "rig/extras/ScanListDataSource.h"

#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Takes drops only from another table (the memory list), always as a copy:
// a row dragged within the scan table, or a drop from outside the program,
// is refused.
class ScanDropTableView : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (!acceptsSource(event))
            return event->ignore();
        // Set before the base class runs, because it asks the model about this action and the
        // model takes copies only.
        event->setDropAction(Qt::CopyAction);
        QTableView::dragEnterEvent(event);
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (!acceptsSource(event))
            return event->ignore();
        event->setDropAction(Qt::CopyAction);
        QTableView::dragMoveEvent(event);
    }
    void dropEvent(QDropEvent *event) override
    {
        if (!acceptsSource(event))
            return event->ignore();
        event->setDropAction(Qt::CopyAction);
        QTableView::dropEvent(event);
    }

private:
    bool acceptsSource(const QDropEvent *event) const
    {
        const QObject *source = event->source();
        // The source is null for a drag from another program.
        return source && source != this && source != viewport();
    }
};

} // namespace

ScanListWindow::ScanListWindow(ScanListDataSource &source, QWidget *parent)
    : QWidget(parent), m_source(source), m_list(*this, source)
{
    setObjectName(QStringLiteral("scanListWindow"));
    setWindowTitle(QStringLiteral("Scan List"));
    auto *layout = new QVBoxLayout(this);

    QTableView *table = m_list.setUpTable(new ScanDropTableView(this), QStringLiteral("scanTable"));
    table->setAcceptDrops(true);
    // DropOnly also keeps this table from starting drags, although the model marks its rows as
    // draggable.
    table->setDragDropMode(QAbstractItemView::DropOnly);
    table->setDefaultDropAction(Qt::CopyAction);
    table->setDropIndicatorShown(true);
    layout->addWidget(table, 1);

    auto *controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Delay (s):"), this));
    m_delayField = new QLineEdit(source.delayText(), this);
    m_delayField->setObjectName(QStringLiteral("scanDelayTextField"));
    m_delayField->setMaximumWidth(80);
    controls->addWidget(m_delayField);
    m_list.addButton(*controls, QStringLiteral("New"), [this] { m_source.doInsert(); });
    m_list.addButton(*controls, QStringLiteral("Delete"), [this] {
        // The rows are read before the delete; afterwards the same numbers would name other
        // entries, so the selection is cleared.
        m_source.doDelete(m_list.selectedRows());
        m_list.table()->clearSelection();
    });
    // A button has no clicked row, so -1 makes doTune use the selection.
    m_list.addButton(*controls, QStringLiteral("Tune"), [this] { m_source.doTune(-1, m_list.selectedRow()); });
    m_scanButton = m_list.addButton(*controls, QStringLiteral("Scan"), [this](bool on) { m_source.doScan(on); });
    // Makes a click toggle the button, and the new state is what doScan receives.
    m_scanButton->setCheckable(true);
    controls->addStretch(1);
    layout->addLayout(controls);
    m_statusField = m_list.addStatusLine(*layout);
    m_contextMenu = m_list.addContextMenu(QStringLiteral("scanContextMenu"));
    m_list.onTune([this](int clickedRow, int selectedRow) { m_source.doTune(clickedRow, selectedRow); });

    // Runs on Enter and when the field loses focus, then shows the value in force: "0.1" turns
    // into "0.5".
    connect(m_delayField, &QLineEdit::editingFinished, this,
            [this] { m_delayField->setText(m_source.delayChanged(m_delayField->text())); });
    connect(&source, &ScanListDataSource::rowTuned, this, &ScanListWindow::selectRowAlone);
    connect(&source, &ScanListDataSource::scanningChanged, m_scanButton, [this](bool on) {
        // Follows the reported state without the button sending signals of its own for it.
        const QSignalBlocker blocker(m_scanButton);
        m_scanButton->setChecked(on);
    });
    // Loading the list resets the model after the stored delay is read, so a field built earlier
    // catches up here. Text being typed is left alone.
    connect(&source, &QAbstractItemModel::modelReset, this, [this] {
        if (m_delayField->text() != m_source.delayText() && !m_delayField->hasFocus())
            m_delayField->setText(m_source.delayText());
    });
    resize(520, 360);
}

// Finds the button by its object name, which is its title; null when there is none.
QPushButton *ScanListWindow::button(const QString &title) const { return findChild<QPushButton *>(title); }

void ScanListWindow::selectRowAlone(int row)
{
    // Replaces the earlier selection and widens the one cell to its whole row, so Tune then acts
    // on the row the scan reached.
    m_list.table()->selectionModel()->select(m_source.index(row, 0), QItemSelectionModel::ClearAndSelect
                                                                           | QItemSelectionModel::Rows);
}
