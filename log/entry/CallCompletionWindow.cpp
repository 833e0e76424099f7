/*
 * Lays out the call list's table, labels and check boxes and connects them to the data source,
 * which holds the state. The check boxes report to the source, whose signals come back to change
 * the labels and the floating flag. The selected row is kept in the source too, so selection
 * changes and model resets are both passed on to it. The source is a plain pointer used at each
 * show and hide, so it must outlive the window.
 */
#include "log/entry/CallCompletionWindow.h"

#include "log/entry/CallCompletionDataSource.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

CallCompletionWindow::CallCompletionWindow(CallCompletionDataSource *source, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_source(source)
    , m_table(new QTableView(this))
    , m_callText(new QLabel(this))
    , m_version(new QLabel(source->versionText(), this))
    , m_lookupButton(new QCheckBox(QStringLiteral("Show calls"), this))
    , m_floatingButton(new QCheckBox(QStringLiteral("Keep in front"), this))
{
    setObjectName(QStringLiteral("callCompletionWindow"));
    setWindowTitle(QStringLiteral("Call Completion"));
    m_table->setObjectName(QStringLiteral("callCompletionTable"));
    m_callText->setObjectName(QStringLiteral("callTextField"));
    m_version->setObjectName(QStringLiteral("scpVersionTextField"));
    m_lookupButton->setObjectName(QStringLiteral("lookupButton"));
    m_floatingButton->setObjectName(QStringLiteral("floatingButton"));
    m_table->setModel(source);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    // The boxes take their stored state before their signals are connected, so building the window
    // does not write the settings again. For the same reason setFloating() is called directly.
    m_lookupButton->setChecked(source->lookupOn());
    m_floatingButton->setChecked(source->floating());
    setFloating(source->floating());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_callText);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_version);
    layout->addWidget(m_lookupButton);
    layout->addWidget(m_floatingButton);
    resize(200, 360);

    connect(source, &CallCompletionDataSource::callTextChanged, m_callText, &QLabel::setText);
    connect(source, &CallCompletionDataSource::versionTextChanged, m_version, &QLabel::setText);
    connect(source, &CallCompletionDataSource::floatingChanged, this, &CallCompletionWindow::setFloating);
    connect(m_lookupButton, &QCheckBox::toggled, source, &CallCompletionDataSource::scpPrefsChanged);
    connect(m_floatingButton, &QCheckBox::toggled, source, &CallCompletionDataSource::floatingButtonPressed);
    // The model is reset at each search, which clears the selection.
    connect(source, &QAbstractItemModel::modelReset, this, [this] { m_source->setSelectedRow(-1); });
    // setModel() gives the table a new selection model, so this connection has to come after it.
    // An invalid index becomes -1, which doubleClick() ignores.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { m_source->setSelectedRow(current.isValid() ? current.row() : -1); });
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        m_source->setSelectedRow(index.row());
        m_source->doubleClick();
    });
}

// callChanged() does nothing until this flag is set, so a call typed while the window was hidden
// is not searched for when it appears.
void CallCompletionWindow::showEvent(QShowEvent *event)
{
    m_source->setWindowVisible(true);
    QWidget::showEvent(event);
}

void CallCompletionWindow::hideEvent(QHideEvent *event)
{
    m_source->setWindowVisible(false);
    QWidget::hideEvent(event);
}

void CallCompletionWindow::setFloating(bool on)
{
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    // Read before the flag changes, since isVisible() answers false afterwards. A window not yet
    // shown, as in the constructor, stays hidden; one that is brought back passes through
    // showEvent(), which turns searching on again.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing a flag hides the window; it comes back where it was.
    if (shown)
        show();
}
