/*
 * Shows a table model owned elsewhere and sends the user's choices back to the data source. The
 * constructor wires both directions: checkboxes, font and export requests go out as calls to
 * ReportDataSource, and its signals come back to update the status line, spinner, column
 * visibility and font. Column choices and the font are not stored here; the apply methods read
 * them from the data source. Columns are matched by position, so a model column number must mean
 * the same as the index in ReportColumns::identifiers(). Opening or activating the window asks for
 * a reload.
 */
#include "awards/report/ReportWindow.h"

#include "awards/report/ReportColumns.h"
#include "awards/report/ReportDataSource.h"
#include "awards/report/ReportTableModel.h"
#include "core/widgets/TableFont.h"
#include "core/widgets/WindowHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Confirmed and QSL-sent rows keep their colour when selected, a little
// brighter so they stand out on the selection.
class ReportCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class must run first, because it fills the palette from the model and would
    // overwrite a colour set earlier. It leaves HighlightedText, the colour of selected text, to
    // the style, so the row's own colour is copied there. A cell without a valid foreground colour
    // keeps the normal selection colour.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor colour = index.data(Qt::ForegroundRole).value<QColor>();
        if (!colour.isValid())
            return;
        const bool brighten = index.data(ReportTableModel::BrightenWhenSelectedRole).toBool();
        option->palette.setColor(QPalette::HighlightedText, brighten ? brighterColor(colour, 0.25) : colour);
    }
};

// Checkboxes per grid row; makeColumnButtons divides by it, so it must not be zero.
constexpr int buttonColumns = 6;

} // namespace

// The table must exist before the signals are connected and the apply methods run, and
// makeColumnButtons must have filled m_buttons before applyColumnVisibility looks the checkboxes
// up.
ReportWindow::ReportWindow(ReportDataSource &dataSource, QWidget *parent)
    : QWidget(parent, Qt::Window), m_dataSource(dataSource)
{
    setWindowTitle(QStringLiteral("Report"));
    setObjectName(QStringLiteral("reportWindow"));
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("reportTableView"));
    m_table->setModel(&dataSource.model());
    // The view does not take ownership of a delegate, so the table is made its parent to free it.
    m_table->setItemDelegate(new ReportCellDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setSectionsMovable(true);
    // A report starts in the log window's order; only a click on a header sorts.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the header's current indicator, which is why the indicator
    // is cleared before this call.
    m_table->setSortingEnabled(true);

    m_status = new QLabel(dataSource.statusText(), this);
    m_spinner = new QProgressBar(this);
    // An equal minimum and maximum of 0 turns the bar into a busy indicator without a percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setMaximumWidth(80);
    m_spinner->setVisible(false);
    m_exportButton = new QPushButton(QStringLiteral("Export..."), this);
    m_exportButton->setToolTip(QStringLiteral("Export Report to Tab Delimited Text File (alt key for CSV)"));
    auto *fontButton = new QPushButton(QStringLiteral("Font..."), this);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_spinner);
    bar->addWidget(m_status, 1);
    bar->addWidget(fontButton);
    bar->addWidget(m_exportButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(makeColumnButtons());
    layout->addLayout(bar);
    resize(1000, 700);

    connect(m_exportButton, &QPushButton::clicked, this,
            [this] { exportReport(QGuiApplication::queryKeyboardModifiers()); });
    connect(fontButton, &QPushButton::clicked, this, &ReportWindow::chooseFont);
    connect(&dataSource, &ReportDataSource::statusChanged, m_status, &QLabel::setText);
    connect(&dataSource, &ReportDataSource::exportsRunningChanged, m_spinner, &QWidget::setVisible);
    connect(&dataSource, &ReportDataSource::columnVisibilityChanged, this, &ReportWindow::applyColumnVisibility);
    connect(&dataSource, &ReportDataSource::fontChanged, this, &ReportWindow::applyFont);
    applyColumnVisibility();
    applyFont();
}

QWidget *ReportWindow::makeColumnButtons()
{
    // Made without a parent; the scroll area takes ownership in setWidget below.
    auto *panel = new QWidget;
    auto *grid = new QGridLayout(panel);
    int place = 0;
    for (const QString &id : ReportColumns::identifiers()) {
        auto *button = new QCheckBox(ReportColumns::title(id), panel);
        button->setObjectName(id + QStringLiteral("_button"));
        // Set before toggled is connected, so that building the window does not write the column
        // choices back to the data source.
        button->setChecked(m_dataSource.isColumnShown(id));
        connect(button, &QCheckBox::toggled, this, [this, id](bool on) { m_dataSource.setColumnShown(id, on); });
        m_buttons.insert(id, button);
        // Fills the grid row by row: place 13 gives row 13 / 6 = 2 and column 13 % 6 = 1.
        grid->addWidget(button, place / buttonColumns, place % buttonColumns);
        ++place;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(panel);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(180);
    return scroll;
}

// Brings table and checkboxes in line with the data source, also when the change came from
// somewhere other than a checkbox.
void ReportWindow::applyColumnVisibility()
{
    const QStringList &ids = ReportColumns::identifiers();
    for (int column = 0; column < ids.size(); ++column) {
        const bool shown = m_dataSource.isColumnShown(ids.at(column));
        m_table->setColumnHidden(column, !shown);
        if (QCheckBox *button = m_buttons.value(ids.at(column)); button && button->isChecked() != shown) {
            // Without the blocker, setChecked would emit toggled and call setColumnShown again
            // from inside the update.
            const QSignalBlocker quiet(button);
            button->setChecked(shown);
        }
    }
}

void ReportWindow::applyFont() { TableFont::setTableFont(m_table, m_dataSource.reportFont()); }

// A cancelled dialog changes nothing. An accepted font goes only to the data source; the table
// takes it up in applyFont when fontChanged arrives.
void ReportWindow::chooseFont()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, m_dataSource.reportFont(), this, QStringLiteral("Report Font"));
    if (ok)
        m_dataSource.changeFont(font);
}

QStringList ReportWindow::visibleColumns() const
{
    QStringList columns;
    const QHeaderView *header = m_table->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // Walks screen positions and maps each to its model column. If the user drags model column
        // 3 to the front, logicalIndex(0) is 3 and its identifier comes first in the export.
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.append(m_dataSource.model().identifier(logical));
    }
    return columns;
}

// Returns as soon as the dialog is open. The format is fixed by the modifiers passed in, so
// releasing Alt while the dialog is up changes nothing.
void ReportWindow::exportReport(Qt::KeyboardModifiers modifiers)
{
    const bool csv = modifiers.testFlag(Qt::AltModifier);
    auto *dialog = new QFileDialog(nullptr, csv ? QStringLiteral("Export Report to CSV Text File")
                                                : QStringLiteral("Export Report to Tab Delimited Text File (option key for CSV)"));
    // The dialog has no parent, so closing it is what frees it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("Text (*.txt)"));
    dialog->setDefaultSuffix(csv ? QStringLiteral("csv") : QStringLiteral("txt"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("Create Report File:"));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
    dialog->selectFile(QStringLiteral("Vellumar Report"));
    dialog->setObjectName(QStringLiteral("reportExportDialog"));
    // Only an accepted file name leads to an export; cancelling emits no fileSelected. The columns
    // are collected at that moment, not when the dialog opened.
    connect(dialog, &QFileDialog::fileSelected, this, [this, csv](const QString &path) { exportToPath(path, csv); });
    dialog->open();
}

void ReportWindow::exportToPath(const QString &path, bool csv)
{
    m_dataSource.exportReport(path, csv, visibleColumns());
}

void ReportWindow::showAndRaise()
{
    show();
    raise();
    activateWindow();
    m_dataSource.reloadData();
}

bool ReportWindow::event(QEvent *event)
{
    // Becoming the key window shows the report as it now is.
    if (event->type() == QEvent::WindowActivate) {
        // The font is read again along with the data, so an activated window does not depend on
        // having received fontChanged.
        applyFont();
        m_dataSource.reloadData();
    }
    return QWidget::event(event);
}

void ReportWindow::closeEvent(QCloseEvent *event)
{
    // The data source hears of the close before the base class handles the event.
    m_dataSource.windowWillClose();
    QWidget::closeEvent(event);
}
