/*
 * Builds the controls of one award table and links them to its controller in both directions.
 * Searches, option changes and row selections become controller calls, while the controller's
 * signals drive the progress bar, the totals, the focus and the tool tips. Counting and row data
 * stay with the controller. The order of construction matters, since some widgets emit signals or
 * get replaced helpers while they are being set up.
 */
#include "awards/AwardTablePanel.h"

#include "awards/AwardTableController.h"
#include "awards/AwardTableModel.h"
#include "core/widgets/StyleIconCache.h"
#include "core/widgets/WindowHelpers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

// The controller must already have its model, as model() dereferences the pointer. It must also
// outlive the panel, which keeps a plain reference to it.
AwardTablePanel::AwardTablePanel(AwardTableController &controller, ReportAction report, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(controller.names().className + QStringLiteral("Panel"));
    auto *layout = new QVBoxLayout(this);
    auto *searchRow = new QHBoxLayout;
    m_bandSearch = new QLineEdit(this);
    m_bandSearch->setObjectName(QStringLiteral("bandSearchField"));
    m_modeSearch = new QLineEdit(this);
    m_modeSearch->setObjectName(QStringLiteral("modeSearchField"));
    buildSearchField(m_bandSearch, true);
    buildSearchField(m_modeSearch, false);
    searchRow->addWidget(m_bandSearch);
    searchRow->addWidget(m_modeSearch);
    for (const AwardTableController::Option &option : controller.options()) {
        auto *box = new QCheckBox(option.title, this);
        box->setObjectName(option.name);
        // Set before toggled is connected. The other way round, restoring a checked option would
        // save it again and ask for a pass while the panel is still being built.
        box->setChecked(controller.optionValue(option));
        connect(box, &QCheckBox::toggled, this, [this, option](bool on) { m_controller.optionChanged(option, on); });
        searchRow->addWidget(box);
    }
    searchRow->addStretch();
    layout->addLayout(searchRow);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("awardTable"));
    m_table->setModel(&controller.model());
    m_table->setSortingEnabled(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    // With sorting enabled, the header's indicator drives the model's sort(), so this also asks
    // for the first column in ascending order.
    m_table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    // The band and mode lists are long: one line a row, cut with an
    // ellipsis, never wrapped into the rows below.
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    layout->addWidget(m_table, 1);

    auto *bottomRow = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    // An empty range makes the bar show activity without a percentage, as the pass reports no
    // progress on its way.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(80);
    m_progress->hide();
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("totalsField"));
    m_selectInLog = new QPushButton(QStringLiteral("Select in Log"), this);
    m_selectInLog->setObjectName(QStringLiteral("awardSelectInLogButton"));
    m_selectInLog->setEnabled(false);
    bottomRow->addWidget(m_progress);
    bottomRow->addWidget(m_totals, 1);
    // Without a report action there is no button, and reportButton() returns null.
    if (report) {
        m_report = new QPushButton(QStringLiteral("Report…"), this);
        m_report->setObjectName(QStringLiteral("awardReportButton"));
        m_report->setToolTip(QStringLiteral("Tab-delimited text; hold Alt for CSV"));
        connect(m_report, &QPushButton::clicked, this, [report] {
            report(QApplication::keyboardModifiers().testFlag(Qt::AltModifier));
        });
        bottomRow->addWidget(m_report);
    }
    bottomRow->addWidget(m_selectInLog);
    layout->addLayout(bottomRow);

    connect(m_selectInLog, &QPushButton::clicked, this, &AwardTablePanel::selectInLog);
    // Connected after setModel(), which gives the view a new selection model; a link to an earlier
    // one would hear nothing.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AwardTablePanel::selectionChanged);
    // A model reset clears the selection without emitting selectionChanged. Running the same
    // handler here empties the model's set of selected rows and disables the button.
    connect(&controller.model(), &QAbstractItemModel::modelReset, this, &AwardTablePanel::selectionChanged);
    connect(&controller, &AwardTableController::passBegan, m_progress, &QWidget::show);
    connect(&controller, &AwardTableController::passShown, this, [this](const QString &totals) {
        m_totals->setText(totals);
        m_progress->hide();
    });
    connect(&controller, &AwardTableController::focusBack, this, [this](QObject *sender) {
        // Comparing with the two known fields is what makes the cast valid. Any other sender is
        // ignored.
        if (sender == m_bandSearch || sender == m_modeSearch)
            restoreFocus(static_cast<QLineEdit *>(sender));
    });
    connect(&controller, &AwardTableController::optionToolTipChanged, this,
            [this](const QString &name, const QString &tip) {
                if (QCheckBox *box = optionBox(name))
                    box->setToolTip(tip);
            });
}

// Finds the box by the object name it was given from its option, and returns null when no option
// has that name.
QCheckBox *AwardTablePanel::optionBox(const QString &name) const { return findChild<QCheckBox *>(name); }

void AwardTablePanel::findAction() { m_bandSearch->setFocus(Qt::ShortcutFocusReason); }

void AwardTablePanel::buildSearchField(QLineEdit *field, bool bandField)
{
    field->setClearButtonEnabled(true);
    field->setPlaceholderText(bandField ? QStringLiteral("Band") : QStringLiteral("Mode"));
    auto *menu = new QMenu(QStringLiteral("Search Menu"), field);
    // The title and tag are copied into each item's handler, because the list they come from is
    // gone once the menu is built.
    for (const auto &[title, tag] : m_controller.searchMenuItems(bandField)) {
        QAction *item = menu->addAction(title);
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, field, bandField, tag = tag, title = title] {
            chooseSearchCategory(field, bandField, tag, title);
        });
    }
    QAction *menuButton = field->addAction(StyleIconCache::standardIcon(style(), QStyle::SP_FileDialogContentsView),
                                           QLineEdit::LeadingPosition);
    menuButton->setToolTip(QStringLiteral("Search Menu"));
    connect(menuButton, &QAction::triggered, field,
            [field, menu] { menu->popup(field->mapToGlobal(QPoint(0, field->height()))); });
    // Enter starts the search. Letters typed before it start none, since the handler below acts on
    // an empty field only.
    connect(field, &QLineEdit::returnPressed, this, [this, field] { searchChanged(field); });
    connect(field, &QLineEdit::textChanged, this, [this, field](const QString &text) {
        // Clearing the field ends the search at once.
        if (text.isEmpty())
            searchChanged(field);
    });
}

void AwardTablePanel::chooseSearchCategory(QLineEdit *field, bool bandField, unsigned tag, const QString &title)
{
    // The category is set before the search is started, so the pass below already counts with it.
    if (bandField)
        m_controller.setSearchBandCategory(tag);
    else
        m_controller.setSearchModeCategory(tag);
    // Clearing a filled field would emit textChanged with empty text and ask for a pass through
    // searchChanged(). Blocked, the change of category asks for just one, in the last line.
    const QSignalBlocker blocker(field);
    field->clear();
    field->setPlaceholderText(title);
    m_controller.searchCriteriaChanged(m_bandSearch->text(), m_modeSearch->text(), nullptr);
}

void AwardTablePanel::searchChanged(QObject *sender)
{
    m_controller.searchCriteriaChanged(m_bandSearch->text(), m_modeSearch->text(), sender);
}

void AwardTablePanel::selectionChanged()
{
    QSet<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.insert(index.row());
    m_controller.model().setSelectedRows(rows);
    const QModelIndex current = m_table->selectionModel()->currentIndex();
    // The button follows one row: the current one if it is selected, otherwise one taken from the
    // set, which has no order. With rows 2 and 5 selected and 5 current it is 5; with 7 current it
    // is either of the two. No selection gives -1, which disables the button.
    const int selected = rows.isEmpty() ? -1 : (rows.contains(current.row()) ? current.row() : *rows.cbegin());
    m_selectInLog->setEnabled(m_controller.selectInLogEnabled(selected));
}

void AwardTablePanel::selectInLog()
{
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    // The controller sorts the rows and checks their range, so they are passed on as the view
    // lists them.
    if (!m_controller.selectInLog(rows))
        QApplication::beep();
}
