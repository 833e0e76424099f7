/*
 * Shows the spot history as a table under a row of search controls, and keeps the selected spot
 * steady while the list changes beneath it. The controls pass their values to the data source;
 * when it reports a reload, refreshTable takes the published list, fills the model and selects the
 * remembered spot again. The source holds that selected spot, so it outlives the model resets that
 * clear the view's own selection. While a row is selected the lamp button blinks with the source's
 * one-second tick, and pressing it clears the selection.
 */
#include "spots/views/SpotHistoryWindow.h"

#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "spots/views/HistoryDataSource.h"
#include "spots/views/RoundLampIcon.h"
#include "spots/views/SpotHistoryHost.h"
#include "spots/views/SpotHistorySettings.h"
#include "spots/views/SpotHistoryTableModel.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pixels for each row; the icon height in buildControls is derived from it, 52 - 4 = 48, which
// matches the thumbnail's width.
constexpr int rowHeight = 52;

// Paints the details column's text with its coloured and styled runs.
class HistoryDetailsDelegate : public QStyledItemDelegate
{
public:
    HistoryDetailsDelegate(SpotHistoryTableModel &model, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != SpotHistoryTableModel::detailsColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem background = option;
        // The style draws the cell's background and selection from this option. Its text is
        // emptied first, or the plain text would appear beneath the coloured one.
        initStyleOption(&background, index);
        background.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

        const bool selected = option.state & QStyle::State_Selected;
        const HistoryDetailsText details = m_model.detailsForRow(index.row(), selected);
        QTextDocument document;
        document.setDefaultFont(option.font);
        document.setDocumentMargin(2);
        QTextCursor cursor(&document);
        QTextCharFormat base;
        base.setForeground(details.baseColour);
        // The whole text goes in with the base colour, and the runs are laid over it. Run
        // positions are offsets into this same text, so nothing may be inserted before it.
        cursor.insertText(details.text, base);
        for (const HistoryDetailsText::Run &run : details.runs) {
            // The first call sets the anchor and the second stretches the selection: start 3 with
            // length 5 covers positions 3 to 8, the end excluded.
            cursor.setPosition(int(run.start));
            cursor.setPosition(int(run.start + run.length), QTextCursor::KeepAnchor);
            QTextCharFormat format;
            format.setForeground(run.colour);
            if (run.bold || run.italic) {
                QFont font = QApplication::font();
                font.setBold(run.bold);
                font.setItalic(run.italic);
                format.setFont(font);
            }
            // Merging changes just the properties set in format, so a run without bold or italic
            // keeps the font it had.
            cursor.mergeCharFormat(format);
        }
        // The document draws from its own origin, so the painter is moved to the cell's corner.
        // The clip, given in the moved coordinates, stops a long text from running into the next
        // row; restore hands the painter back unchanged for the other cells.
        painter->save();
        painter->translate(option.rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
        document.setTextWidth(option.rect.width());
        document.drawContents(painter);
        painter->restore();
    }

private:
    SpotHistoryTableModel &m_model;
};

QIcon ballIcon(const QString &folder, const QString &name, const QColor &colour)
{
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // With an empty folder the path would point at the root directory, so the folder is tested
    // too. Without a picture file the lamp is drawn in the given colour.
    if (!folder.isEmpty() && QFileInfo::exists(path))
        return QIcon(path);
    return roundLampIcon(colour);
}

} // namespace

SpotHistoryWindow::SpotHistoryWindow(HistoryDataSource &source, SpotHistoryHost &host, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
    , m_host(host)
{
    // The order is fixed: buildControls hands the model to the table and the delegate, and
    // connectControls needs the selection model that the table gets with it. The closing refresh
    // shows what is already published, without waiting for a reload signal.
    m_model = new SpotHistoryTableModel(host, this);
    buildControls();
    connectControls();
    setIndicator(false);
    m_indicator->setEnabled(false);
    m_indicator->setToolTip(QStringLiteral("Auto-Scrolling Enabled"));
    refreshTable();
}

void SpotHistoryWindow::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 2, 4, 2);
    const auto field = [this, row](const QString &placeholder, const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setPlaceholderText(placeholder);
        edit->setObjectName(QLatin1String(name));
        edit->setClearButtonEnabled(true);
        row->addWidget(edit);
        return edit;
    };
    m_callSearch = field(tr("Call"), "callSearchField");
    m_bandSearch = field(tr("Band"), "bandSearchField");
    m_modeSearch = field(tr("Mode"), "modeSearchField");
    m_confirmed = new QComboBox(this);
    m_confirmed->setObjectName(QStringLiteral("confirmedStatusPopup"));
    m_confirmed->addItems(SpotHistorySettings::confirmationTitles());
    row->addWidget(m_confirmed);
    m_skimmers = new QCheckBox(tr("Show Skimmers"), this);
    // The check box and the age pop-up take their values before connectControls runs, so filling
    // them in does not report a change to the source.
    m_skimmers->setChecked(m_source.showSkimmers());
    row->addWidget(m_skimmers);
    m_age = new QComboBox(this);
    m_age->setObjectName(QStringLiteral("ageHistoryPopup"));
    m_age->addItems(SpotHistorySettings::ageTitles());
    // The box is not editable, so a title missing from the list leaves the first entry, "1 Hour",
    // current.
    m_age->setCurrentText(m_source.ageHistory());
    row->addWidget(m_age);
    row->addStretch();
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("historyStatusTextField"));
    row->addWidget(m_status);
    m_indicator = new QToolButton(this);
    m_indicator->setObjectName(QStringLiteral("scrollingDisabledButton"));
    m_indicator->setAutoRaise(true);
    row->addWidget(m_indicator);
    layout->addLayout(row);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("historyTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new HistoryDetailsDelegate(*m_model, m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // refreshTable adds row positions in pixels to the scroll bar's value, which works only while
    // the bar counts pixels too.
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_table->horizontalHeader()->resizeSection(SpotHistoryTableModel::qslCardColumn,
                                               SpotHistoryTableModel::thumbnailWidth + 8);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setIconSize(QSize(SpotHistoryTableModel::thumbnailWidth, rowHeight - 4));
    layout->addWidget(m_table, 1);
}

void SpotHistoryWindow::connectControls()
{
    for (QLineEdit *edit : {m_callSearch, m_bandSearch, m_modeSearch})
        connect(edit, &QLineEdit::textChanged, this, &SpotHistoryWindow::searchFieldChanged);
    connect(m_confirmed, &QComboBox::currentIndexChanged, this, &SpotHistoryWindow::searchFieldChanged);
    connect(m_skimmers, &QCheckBox::toggled, &m_source, &HistoryDataSource::showSkimmersChanged);
    connect(m_age, &QComboBox::currentTextChanged, &m_source, &HistoryDataSource::ageHistoryPopupChanged);
    connect(m_indicator, &QToolButton::clicked, this, &SpotHistoryWindow::scrollingDisabledButtonPressed);
    connect(&m_source, &HistoryDataSource::historyReloaded, this, &SpotHistoryWindow::refreshTable);
    connect(&m_source, &HistoryDataSource::oneSecondTick, this, &SpotHistoryWindow::blink);
    // setModel gives the table a new selection model, so a later change of model would need this
    // connection made again.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SpotHistoryWindow::selectionDidChange);
    connect(m_table, &QTableView::doubleClicked, this, &SpotHistoryWindow::myDoubleClickAction);
}

// The criteria are read here, on the main thread, and handed over whole.
void SpotHistoryWindow::searchFieldChanged()
{
    // The pop-up is passed as an index, 0 for all, 1 for confirmed, 2 for not confirmed, so the
    // order of confirmationTitles carries meaning.
    m_source.searchFieldChanged(m_callSearch->text(), m_bandSearch->text(), m_modeSearch->text(),
                                m_confirmed->currentIndex());
}

// The published list becomes the rows; a selected row keeps its place on
// screen, else the newest spot shows.
void SpotHistoryWindow::refreshTable()
{
    // Holding the pointer keeps this one list alive for the whole refresh. The scroll value and
    // the selected row's position are read before setSpots, since the old rows are gone after it.
    const std::shared_ptr<const HistoryDataSource::Shown> shown = m_source.shownSnapshot();
    QScrollBar *scroll = m_table->verticalScrollBar();
    const int scrolledTo = scroll->value();
    const int selectedRow = m_model->findSpotIndex(m_source.selectedSpot().get());
    const int selectedAt = selectedRow >= 0 ? m_table->rowViewportPosition(selectedRow) : 0;

    m_status->setText(QStringLiteral("Spots: (%1/%2) %3")
                          .arg(shown->spots.size())
                          .arg(shown->historyCount)
                          .arg(shown->ageTitle));
    // The flag spans both the reset and the reselection, so that selectionDidChange does not take
    // an emptied selection for the operator's wish and forget the spot.
    m_refreshing = true;
    m_model->setSpots(shown->spots);
    restoreSelection();
    m_refreshing = false;

    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (!rows.isEmpty()) {
        // Keeps the row at the same height on screen. With the bar at 520, row 12 shows at 104; if
        // two spots arrive above it, it becomes row 14 at 208, and the bar moves to 520 + 208 -
        // 104 = 624. A spot that was not listed before has no old place, so the bar is left alone.
        if (selectedRow >= 0)
            scroll->setValue(scrolledTo + m_table->rowViewportPosition(rows.first().row()) - selectedAt);
    } else if (m_model->rowCount() > 0) {
        m_table->scrollToTop();
    }
}

void SpotHistoryWindow::restoreSelection()
{
    const int row = m_model->findSpotIndex(m_source.selectedSpot().get());
    if (row < 0) {
        m_table->clearSelection();
        return;
    }
    // Auto-scroll is off while the row is selected, so the view does not move by itself before
    // refreshTable sets the position; the former setting is then put back.
    const bool autoScroll = m_table->hasAutoScroll();
    m_table->setAutoScroll(false);
    m_table->selectionModel()->select(m_model->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->setAutoScroll(autoScroll);
}

void SpotHistoryWindow::selectionDidChange()
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        if (m_refreshing)
            return; // the selected spot left the shown list; it comes back with it
        // Outside a refresh an empty selection is a real deselection: the source forgets the spot,
        // and the disabled lamp turns gray and stops blinking.
        m_source.setSelectedSpot(nullptr);
        m_indicator->setEnabled(false);
        setIndicator(false);
        m_indicator->setToolTip(QStringLiteral("Auto-Scrolling Enabled"));
        return;
    }
    m_source.setSelectedSpot(m_model->spotForRow(rows.first().row()));
    m_indicator->setEnabled(true);
    m_indicator->setToolTip(QStringLiteral("Auto-Scrolling Disabled"));
}

void SpotHistoryWindow::blink()
{
    // The button's enabled state doubles as the mark that a row is selected; each tick then swaps
    // red and gray.
    if (m_indicator->isEnabled())
        setIndicator(!m_indicatorRed);
}

void SpotHistoryWindow::setIndicator(bool red)
{
    m_indicatorRed = red;
    const QString name = red ? QStringLiteral("red_ball") : QStringLiteral("gray_ball");
    m_indicator->setIcon(ballIcon(m_host.lampFolder(), name, red ? QColor(Qt::red) : QColor(Qt::gray)));
    m_indicator->setProperty("lampImage", name);
}

// Clearing a selected row is enough: selectionDidChange follows and resets the source and the
// lamp.
void SpotHistoryWindow::scrollingDisabledButtonPressed() { m_table->clearSelection(); }

void SpotHistoryWindow::myDoubleClickAction(const QModelIndex &index)
{
    const std::shared_ptr<DXSpotObject> spot = m_model->spotForRow(index.row());
    if (!spot)
        return;
    // A double click on the thumbnail only opens the picture, and does nothing when the host has
    // none; it neither looks up nor tunes.
    if (index.column() == SpotHistoryTableModel::qslCardColumn) {
        const QImage image = m_host.fullImageForSpot(*spot);
        if (!image.isNull())
            m_host.openPictureWindow(image, spot->combinedCallsign);
        return;
    }
    m_host.requestLookup(spot);
    // A frequency of 0.0 gives nothing to tune to, so such a spot is looked up only.
    if (spot->megahertz != 0.0) {
        m_host.queueTuneWithSpot(spot);
        m_host.setMainStatusText(QStringLiteral("History has tuned to %1").arg(spot->combinedCallsign));
    }
}
