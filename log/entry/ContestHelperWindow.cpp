/*
 * Shows the contest helper's state in a tool window and passes the operator's input back to it.
 * The helper is both the table's model and the holder of the settings. Input goes from the widgets
 * into the helper's methods, and its displayChanged brings the texts back through showTexts. The
 * window uses the helper through a bare pointer from construction to hiding, so it must not be
 * null and must outlive the window.
 */
#include "log/entry/ContestHelperWindow.h"

#include "log/entry/LogCompletionDataSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimeZone>
#include <QVBoxLayout>

ContestHelperWindow::ContestHelperWindow(LogCompletionDataSource *helper, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_helper(helper)
    , m_table(new QTableView(this))
    , m_callText(new QLineEdit(this))
    , m_lastQSO(new QLabel(this))
    , m_lastBandChange(new QLabel(this))
    , m_rate(new QLabel(this))
    , m_band(new QLabel(this))
    , m_skcc(new QLabel(this))
    , m_displayQSOButton(new QCheckBox(QStringLiteral("Show QSOs"), this))
    , m_clusterButton(new QCheckBox(QStringLiteral("Cluster clicks"), this))
    , m_bandsPopup(new QComboBox(this))
    , m_datePicker(new QDateTimeEdit(this))
    , m_nowButton(new QPushButton(QStringLiteral("Now"), this))
    , m_resetTimersButton(new QPushButton(QStringLiteral("Reset Timers"), this))
{
    setObjectName(QStringLiteral("contestHelperWindow"));
    setWindowTitle(QStringLiteral("Contest Helper"));
    m_table->setObjectName(QStringLiteral("logCompletionTable"));
    m_callText->setObjectName(QStringLiteral("callTextField"));
    m_bandsPopup->setObjectName(QStringLiteral("bandsPopup"));
    m_datePicker->setObjectName(QStringLiteral("datePicker"));
    m_table->setModel(helper);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(0, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_bandsPopup->addItems(LogCompletionDataSource::bandTitles());
    // The widgets take the helper's values before the connections below are made; otherwise these
    // calls could report half-set settings back through prefsChanged.
    m_bandsPopup->setCurrentIndex(helper->bandIndex());
    m_displayQSOButton->setChecked(helper->displayOn());
    m_clusterButton->setChecked(helper->clusterOn());
    // The start time in 24-hour UTC.
    m_datePicker->setTimeSpec(Qt::UTC);
    m_datePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Without a start the helper counts from the clock's first second; the
    // operator reads that as no start at all.
    m_datePicker->setMinimumDateTime(QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()));
    m_datePicker->setSpecialValueText(QStringLiteral("never"));
    // Set after the minimum: a start equal to it shows as "never", one second later as 1970-01-01
    // 00:00:01.
    m_datePicker->setDateTime(helper->startDate());

    auto *clocks = new QFormLayout;
    clocks->addRow(QStringLiteral("Last QSO"), m_lastQSO);
    clocks->addRow(QStringLiteral("Last band change"), m_lastBandChange);
    clocks->addRow(QStringLiteral("QSOs per minute"), m_rate);
    clocks->addRow(QStringLiteral("Band"), m_band);
    clocks->addRow(QStringLiteral("Since"), m_datePicker);
    auto *controls = new QHBoxLayout;
    controls->addWidget(m_bandsPopup);
    controls->addWidget(m_nowButton);
    controls->addWidget(m_resetTimersButton);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(m_displayQSOButton);
    boxes->addWidget(m_clusterButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_callText);
    layout->addWidget(m_skcc);
    layout->addLayout(clocks);
    layout->addLayout(controls);
    layout->addLayout(boxes);
    layout->addWidget(m_table, 1);
    resize(460, 420);

    // The labels stay empty until the helper first emits this; the constructor does not call
    // showTexts.
    connect(helper, &LogCompletionDataSource::displayChanged, this, &ContestHelperWindow::showTexts);
    // textEdited reports typing only, not the setText in showTexts, so the two do not chase each
    // other. "k1ab" reaches the helper as "K1AB".
    connect(m_callText, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_helper->setCallText(text.toUpper());
        m_helper->callChanged(text.toUpper());
    });
    connect(m_displayQSOButton, &QCheckBox::toggled, this, &ContestHelperWindow::prefsChanged);
    connect(m_bandsPopup, &QComboBox::currentIndexChanged, this, &ContestHelperWindow::prefsChanged);
    // editingFinished comes on Enter or when the focus leaves, so the helper is not called for
    // each digit typed.
    connect(m_datePicker, &QDateTimeEdit::editingFinished, this, &ContestHelperWindow::prefsChanged);
    connect(m_nowButton, &QPushButton::clicked, helper, &LogCompletionDataSource::nowButtonPushed);
    connect(m_clusterButton, &QCheckBox::toggled, helper, &LogCompletionDataSource::clusterButtonChanged);
    // A model reset clears the table's selection without currentRowChanged, so the helper's row is
    // cleared here; otherwise it would point into the old list.
    connect(helper, &QAbstractItemModel::modelReset, this, [this] { m_helper->setSelectedRow(-1); });
    // Has to follow setModel, which gives the table a new selection model. Row -1 stands for no
    // selection.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { m_helper->setSelectedRow(current.isValid() ? current.row() : -1); });
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // doubleClick takes no row, so the row is set first.
        m_helper->setSelectedRow(index.row());
        m_helper->doubleClick();
    });
}

void ContestHelperWindow::prefsChanged()
{
    m_helper->dupesPrefsChanged(m_displayQSOButton->isChecked(), m_datePicker->dateTime(),
                                m_bandsPopup->currentIndex());
}

void ContestHelperWindow::showTexts()
{
    // setText moves the cursor to the end, so equal text is left alone while the operator types.
    if (m_callText->text() != m_helper->callText())
        m_callText->setText(m_helper->callText());
    m_lastQSO->setText(m_helper->lastQSOText());
    m_lastBandChange->setText(m_helper->lastBandChangeText());
    m_rate->setText(m_helper->rateText());
    m_band->setText(m_helper->bandText());
    m_skcc->setText(m_helper->skccText());
    if (m_datePicker->dateTime() != m_helper->startDate()) {
        // The picker stays silent while the program sets it, so the helper's own start is not
        // taken for an edit.
        const QSignalBlocker quiet(m_datePicker);
        m_datePicker->setDateTime(m_helper->startDate());
    }
}

// hideEvent is the counterpart; both tell the helper before Qt's own handling.
void ContestHelperWindow::showEvent(QShowEvent *event)
{
    m_helper->setWindowVisible(true);
    QWidget::showEvent(event);
}

void ContestHelperWindow::hideEvent(QHideEvent *event)
{
    m_helper->setWindowVisible(false);
    QWidget::hideEvent(event);
}
