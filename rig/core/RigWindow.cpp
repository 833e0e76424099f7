/*
 * Builds the rig window and keeps its fields up to date, without talking to a radio itself. Values
 * come in through the show, select and enable methods, which write straight into the widgets; what
 * the operator does goes out as signals. There is no second copy of the state: queries such as
 * frequencyText and radioControlsEnabled read the widgets back, so what is displayed is also what
 * is answered. The mode pop-up has to be filled by setModeNames before a mode can be selected or
 * marked as native, because refilling it drops both the selection and the marks.
 */
#include "rig/core/RigWindow.h"

#include "rig/core/LogModeMappingView.h"
#include "rig/core/PopUpButton.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigTuningPanel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QProgressBar>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

RigWindow::RigWindow(LogModeMappingDataSource &modeMapping, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_frequency(new QLineEdit(this))
    , m_modes(new QComboBox(this))
    , m_connected(new QLabel(QStringLiteral("NO"), this))
    , m_tabs(new QTabWidget(this))
    , m_settings(new RigSettingsPanel)
    , m_modeMapping(new LogModeMappingView(modeMapping))
{
    setObjectName(QStringLiteral("rigWindow"));
    setWindowTitle(tr("Rig Control"));
    m_frequency->setObjectName(QStringLiteral("frequencyDisplay"));
    // Typed into while the radio is off; the polls fill it while it is on.
    m_frequency->setReadOnly(false);
    m_modes->setObjectName(QStringLiteral("modeDisplayPopUp"));
    m_connected->setObjectName(QStringLiteral("radioConnectedTextField"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("radioStatusTextField"));

    m_visualScan = new QToolButton(this);
    m_visualScan->setObjectName(QStringLiteral("visualScanButton"));
    m_visualScan->setText(tr("Visual Scan"));
    m_visualScanMenu = new QMenu(m_visualScan);
    // The order matters: an entry's position in the menu later becomes its tag, so these seven
    // must stay first and in this sequence, with tags 0 to 6.
    for (const char *span : {"0: 20 kHz (in steps of 100 Hz)", "1: 50 kHz (in steps of 250 Hz)",
                             "2: 100 kHz (in steps of 500 Hz)", "3: 200 kHz (in steps of 1 kHz)",
                             "4: 500 kHz (in steps of 2.5 kHz)", "5: 1 MHz (in steps of 5 kHz)",
                             "6: 2 MHz (in steps of 10 kHz)"})
        m_visualScanMenu->addAction(QString::fromLatin1(span));
    m_visualScan->setMenu(m_visualScanMenu);
    m_visualScan->setPopupMode(QToolButton::InstantPopup);
    m_visualScan->hide();

    // Seven items, indexes 0 to 6. "Other" has to stay last, since showSplitItem finds it by
    // position and rewrites its title.
    m_split = new PopUpButton(this);
    m_split->setObjectName(QStringLiteral("splitPopUp"));
    for (const char *split : {"Off", "1 kHz", "2 kHz", "3 kHz", "5 kHz", "10 kHz", "Other"})
        m_split->addItem(tr(split));
    // Split is offered once a radio that has it is connected.
    m_split->setEnabled(false);
    m_keyer = makeToggleButton(QStringLiteral("keyerButton"), tr("Keyer"));
    m_poll = makeToggleButton(QStringLiteral("pollButton"), tr("Poll"));
    m_echo = makeToggleButton(QStringLiteral("echoButton"), tr("Echo"));
    m_secondReceiver = makeToggleButton(QStringLiteral("secondReceiverButton"), tr("Sub RX"));
    // toggled fires on a change of state made by code as well as on a click.
    connect(m_secondReceiver, &QToolButton::toggled, this, &RigWindow::secondReceiverToggled);
    m_editRadioSet = makeToggleButton(QStringLiteral("editRadioSetButton"), tr("Edit Radio Sets"));

    m_modeText = makeField<QLineEdit>(QStringLiteral("modeTextField"));
    m_band = makeField<QLabel>(QStringLiteral("bandTextField"));
    m_alternateVfo = makeField<QLabel>(QStringLiteral("alternateVfoTextField"));
    m_vfo = makeField<QComboBox>(QStringLiteral("vfoPopUp"));
    m_vfo->addItems({tr("VFO A"), tr("VFO B")});
    m_filter = makeField<QLabel>(QStringLiteral("filterTextField"));
    m_transverter = makeField<QLabel>(QStringLiteral("transverterTextField"));
    m_tciVersion = makeField<QLabel>(QStringLiteral("tciVersionTextField"));
    m_power = makeField<QLineEdit>(QStringLiteral("powerTextField"));
    m_power->setReadOnly(true);
    m_sMeter = makeField<QProgressBar>(QStringLiteral("sMeterIndicator"));
    m_sMeter->setRange(0, 30);
    m_sMeter->setTextVisible(false);
    m_pollError = makeField<QLabel>(QStringLiteral("pollErrorTextField"));
    m_pollDuration = makeField<QLabel>(QStringLiteral("poll_duration_text_field"));

    // textEdited comes from typing only, not from setText, so a poll that fills the field does not
    // look like the start of an edit. editingFinished comes with Return or when the field loses
    // the focus.
    connect(m_frequency, &QLineEdit::textEdited, this, &RigWindow::frequencyEditingBegan);
    connect(m_frequency, &QLineEdit::editingFinished, this, &RigWindow::frequencyEditingEnded);
    connect(m_modeText, &QLineEdit::textEdited, this, &RigWindow::modeEditingBegan);
    connect(m_modeText, &QLineEdit::editingFinished, this, &RigWindow::modeEditingEnded);
    // Lets eventFilter see the arrow keys before the line edit handles them.
    m_frequency->installEventFilter(this);

    auto *status = new QFormLayout;
    status->addRow(tr("Frequency:"), m_frequency);
    status->addRow(tr("Mode:"), m_modes);
    status->addRow(tr("Mode text:"), m_modeText);
    status->addRow(tr("Band:"), m_band);
    status->addRow(tr("VFO:"), m_vfo);
    status->addRow(tr("Other VFO:"), m_alternateVfo);
    status->addRow(tr("Split:"), m_split);
    status->addRow(tr("Filter:"), m_filter);
    status->addRow(tr("Power:"), m_power);
    status->addRow(tr("S meter:"), m_sMeter);
    status->addRow(QString(), m_transverter);
    status->addRow(QString(), m_tciVersion);
    status->addRow(tr("Poll errors:"), m_pollError);
    status->addRow(tr("Poll time:"), m_pollDuration);
    status->addRow(tr("Status:"), m_status);

    auto *scroll = new QScrollArea;
    // The scroll area takes ownership of the settings panel here, and the tab widget does the same
    // for the scroll area and the mapping view below; the panel and the view were made without a
    // parent.
    scroll->setWidget(m_settings);
    scroll->setWidgetResizable(true);
    // The pane scrolls down, never sideways: the window opens as wide as the
    // settings' longest row.
    scroll->setMinimumWidth(m_settings->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width()
                            + 2 * scroll->frameWidth());
    m_tabs->addTab(scroll, tr("Settings"));
    m_tabs->addTab(m_modeMapping, tr("Mode Mapping"));

    // ---- Rig window tuning controls ----
    // Below the radio's picture; usable exactly while the radio is.
    m_tuning = new RigTuningPanel(this);
    // No radio is open yet; a mode chosen now goes to the log entry.
    enableRadioControls(false);
    // Undoes one part of the call above, which disables the mode pop-up along with the other
    // fields.
    m_modes->setEnabled(true);
    m_tuning->followEnabledState(m_frequency);
    m_tuning->takeWindowControls(m_vfo, m_split, m_modes, m_poll, m_secondReceiver);
    // The panel is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards. Support for volume and squelch is passed on before the connection
    // state, so the panel already knows it when the controls are switched on.
    connect(this, &RigWindow::tuningControlsEnabled, m_tuning, [tuning = m_tuning](bool connected, bool levels) {
        tuning->setVolumeAndSquelchSupported(levels);
        tuning->setRadioControlsEnabled(connected);
    });
    status->addRow(m_tuning);

    // The buttons that come with the keyer window, the second receiver, the
    // visual scan and the radio sets share one row; hidden ones take no room.
    auto *buttons = new QHBoxLayout;
    for (QToolButton *button : {m_secondReceiver, m_keyer, m_visualScan, m_editRadioSet})
        buttons->addWidget(button);
    buttons->addStretch(1);
    status->addRow(buttons);

    // ---- Visual band scan and radio-set table ----
    m_visualScan->setCheckable(true);
    // Replaces the InstantPopup mode set above: a click on the button now switches the scan, and
    // only the arrow beside it opens the menu.
    m_visualScan->setPopupMode(QToolButton::MenuButtonPopup);
    m_visualScanMenu->addAction(tr("Scaled"));
    // Runs after "Scaled" is appended, so that it gets a tag too: "3: 200 kHz" carries 3 and
    // "Scaled" carries 7, the numbers visualScanItemChosen reports and markVisualScanItems
    // expects.
    for (int tag = 0; tag < m_visualScanMenu->actions().size(); ++tag) {
        QAction *item = m_visualScanMenu->actions().at(tag);
        item->setData(tag);
        item->setCheckable(true);
    }
    // A click gives both signals, toggled first; setChecked from code gives only toggled, and only
    // when the state changes. That is how a listener tells the operator from the program.
    connect(m_visualScan, &QToolButton::toggled, this, &RigWindow::visualScanToggled);
    connect(m_visualScan, &QToolButton::clicked, this, &RigWindow::visualScanClicked);
    connect(m_visualScanMenu, &QMenu::aboutToShow, this, &RigWindow::visualScanMenuWillOpen);
    // Qt has already flipped the chosen item's own check mark when this arrives, so the marks
    // match the real span and scaling again only after markVisualScanItems.
    connect(m_visualScanMenu, &QMenu::triggered, this,
            [this](QAction *item) { emit visualScanItemChosen(item->data().toInt()); });
    m_editRadioSet->show();
    connect(m_editRadioSet, &QToolButton::clicked, this, &RigWindow::editRadioSetClicked);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buildHeader());
    layout->addLayout(status);
    layout->addWidget(m_tabs);
}

// The switch that opens and closes the radio heads the window, beside what
// the connection is and the poll and echo lamps, each in a place of its own:
// never scrolled out of sight, never drawn over a label.
QHBoxLayout *RigWindow::buildHeader()
{
    auto *header = new QHBoxLayout;
    // The check box comes from the settings panel. Once the returned layout is added to the
    // window's layout, Qt makes the window its parent.
    header->addWidget(m_settings->rigControlCheckBox());
    header->addSpacing(12);
    header->addWidget(new QLabel(tr("Connected:"), this));
    header->addWidget(m_connected);
    header->addSpacing(12);
    header->addWidget(m_poll);
    header->addWidget(m_echo);
    header->addStretch(1);
    return header;
}

// The explicit hide keeps the button out of sight even when the window is shown; it needs a show
// of its own, which flashLamp gives the poll and echo buttons.
QToolButton *RigWindow::makeToggleButton(const QString &name, const QString &title)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(title);
    button->setCheckable(true);
    button->hide();
    return button;
}

// Adding to the emptied pop-up selects the first item, so callers must select the wanted mode
// again afterwards, and call showNativeModes again for the fonts and colours.
void RigWindow::setModeNames(const QStringList &englishNames)
{
    m_modes->clear();
    for (const QString &name : englishNames)
        m_modes->addItem(QCoreApplication::translate("RadioModeNames", name.toUtf8().constData()), name);
}

// Searches the items' data, not their translated titles. An unknown name leaves the selection as
// it is.
void RigWindow::selectMode(const QString &englishName)
{
    const int index = m_modes->findData(englishName);
    if (index >= 0)
        m_modes->setCurrentIndex(index);
}

void RigWindow::showFrequencyText(const QString &text) { m_frequency->setText(text); }

void RigWindow::showRigControlOn(bool on)
{
    m_connected->setText(on ? QStringLiteral("YES") : QStringLiteral("NO"));
    emit connectedShown(on);
}

void RigWindow::showStatus(const QString &text)
{
    m_status->setText(text);
    emit statusShown(text);
}

// Both cases write the font and the colour, so a call for another radio fully replaces the earlier
// marks; the empty QVariant removes a grey left from before.
void RigWindow::showNativeModes(const std::function<bool(int index)> &isNative)
{
    QFont plain = m_modes->font();
    plain.setPointSize(12);
    QFont bold = plain;
    bold.setBold(true);
    for (int index = 0; index < m_modes->count(); ++index) {
        const bool native = isNative(index);
        m_modes->setItemData(index, native ? bold : plain, Qt::FontRole);
        m_modes->setItemData(index, native ? QVariant() : QVariant(QColor(Qt::gray)), Qt::ForegroundRole);
        m_modes->setItemData(index, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    }
}

// Up and Down are swallowed by returning true, so the line edit does not also act on them. A held
// key repeats its press and so steps repeatedly.
bool RigWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frequency && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            emit frequencyStepped(key == Qt::Key_Up);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The tool tip is touched only along with a changed text. A null tool tip keeps the present one,
// while an empty but non-null one clears it.
bool RigWindow::showFrequency(const QString &text, const QString &toolTip)
{
    if (m_frequency->text() == text)
        return false;
    m_frequency->setText(text);
    if (!toolTip.isNull())
        m_frequency->setToolTip(toolTip);
    return true;
}

bool RigWindow::showModeText(const QString &mode)
{
    if (m_modeText->text() == mode)
        return false;
    m_modeText->setText(mode);
    return true;
}

void RigWindow::showBand(const QString &band) { m_band->setText(band); }

// Shares the frequency field's tool tip with showFrequency, but sets it unconditionally, so a null
// string clears it here.
void RigWindow::showTransverter(const QString &toolTip, const QString &text)
{
    m_frequency->setToolTip(toolTip);
    m_transverter->setText(text);
}

void RigWindow::showTciVersion(const QString &text) { m_tciVersion->setText(text); }
void RigWindow::showAlternateVfo(const QString &text) { m_alternateVfo->setText(text); }

// The range check matters because QComboBox would drop its selection for an index it does not
// have; here the present mode stays.
void RigWindow::selectModeIndex(int index)
{
    if (index >= 0 && index < m_modes->count())
        m_modes->setCurrentIndex(index);
}

void RigWindow::showVfoItems(bool twoVfos)
{
    m_vfo->clear();
    if (twoVfos)
        m_vfo->addItems({tr("VFO A"), tr("VFO B")});
}

// An index out of range falls back to the first VFO. After showVfoItems(false) there is no item,
// and nothing is selected.
void RigWindow::selectVfo(int index) { m_vfo->setCurrentIndex(index >= 0 && index < m_vfo->count() ? index : 0); }

// The comparison has to come before the two writes, or it would always find them equal. Moving
// from item 0 to 2 answers true, and so does staying on item 6 while its title changes.
bool RigWindow::showSplitItem(int index, const QString &otherTitle)
{
    const int other = m_split->count() - 1;
    const bool differs = m_split->currentIndex() != index || m_split->itemText(other) != otherTitle;
    m_split->setItemText(other, otherTitle);
    m_split->setCurrentIndex(index);
    return differs;
}

void RigWindow::showSMeter(double fraction)
{
    const int level = int(double(m_sMeter->maximum()) * fraction);
    if (m_sMeter->value() != level)
        m_sMeter->setValue(level);
}

bool RigWindow::showPower(const QString &text)
{
    if (m_power->text() == text)
        return false;
    m_power->setText(text);
    return true;
}

QString RigWindow::powerText() const { return m_power->text(); }
void RigWindow::showFilter(const QString &text) { m_filter->setText(text); }

// A field that loses the focus while the window is destroyed still signals
// its end of editing; by then this window's own slots are gone.
RigWindow::~RigWindow()
{
    // The child widgets are deleted later, by the QWidget base. The search is recursive, so it
    // also covers widgets inside the tabs, and only connections that end at this window are cut.
    for (QObject *child : findChildren<QObject *>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

// Text arriving while the window is hidden is dropped, not kept for later; the field holds its old
// text until the next call. showPollDuration works the same way, so pollDurationText answers the
// last duration shown.
void RigWindow::showPollErrorRate(const QString &text)
{
    if (isVisible())
        m_pollError->setText(text);
}

void RigWindow::showPollDuration(const QString &text)
{
    if (isVisible())
        m_pollDuration->setText(text);
}

QString RigWindow::pollDurationText() const { return m_pollDuration->text(); }

void RigWindow::showSecondReceiver(const QImage &lamp) { m_secondReceiver->setIcon(QIcon(QPixmap::fromImage(lamp))); }

void RigWindow::enableSplit(bool enabled) { m_split->setEnabled(enabled); }

// The split pop-up is left out because enableSplit controls it separately. The frequency field
// must stay in the list: radioControlsEnabled reads its state, and the tuning panel follows it.
void RigWindow::enableRadioControls(bool enabled)
{
    for (QWidget *control : std::initializer_list<QWidget *>{m_frequency, m_modes, m_vfo, m_modeText, m_power})
        control->setEnabled(enabled);
}

bool RigWindow::radioControlsEnabled() const { return m_frequency->isEnabled(); }
QString RigWindow::frequencyText() const { return m_frequency->text(); }
QString RigWindow::modeText() const { return m_modeText->text(); }
// Reads the item's data, so the answer is the English name in any interface language, and empty
// when nothing is selected.
QString RigWindow::selectedModeName() const { return m_modes->currentData().toString(); }

// The button stays visible after the flash. It is also the timer's context object, so the callback
// is dropped if the button is destroyed first, and the resting image is captured by value because
// the caller's may be gone by then.
void RigWindow::flashLamp(QToolButton *button, const QImage &lamp, const QImage &resting, int backAfterMs)
{
    button->show();
    button->setIcon(QIcon(QPixmap::fromImage(lamp)));
    QTimer::singleShot(backAfterMs, button, [button, resting] { button->setIcon(QIcon(QPixmap::fromImage(resting))); });
}

void RigWindow::flashPollLamp(const QImage &lamp, const QImage &resting, int backAfterMs)
{
    flashLamp(m_poll, lamp, resting, backAfterMs);
}

void RigWindow::flashEchoLamp(const QImage &lamp, const QImage &resting, int backAfterMs)
{
    flashLamp(m_echo, lamp, resting, backAfterMs);
}

// Unchecking emits visualScanToggled(false) but not visualScanClicked; with no scan running
// nothing is emitted.
void RigWindow::stopVisualScan()
{
    if (m_visualScan->isCheckable() && m_visualScan->isChecked())
        m_visualScan->setChecked(false);
}

// ---- Visual band scan and radio-set table ----

void RigWindow::showVisualScanButton(bool visible) { m_visualScan->setVisible(visible); }
bool RigWindow::visualScanChecked() const { return m_visualScan->isChecked(); }
void RigWindow::setVisualScanChecked(bool on) { m_visualScan->setChecked(on); }

// Span 2 with scaled on checks items 2 and 7 and clears the rest; a span outside 0 to 6 leaves all
// spans unchecked. setChecked does not trigger an action, so visualScanItemChosen is not emitted.
void RigWindow::markVisualScanItems(int span, bool scaled)
{
    const QList<QAction *> items = m_visualScanMenu->actions();
    for (int tag = 0; tag < items.size(); ++tag)
        items.at(tag)->setChecked(tag == 7 ? scaled : tag == span);
}

// Changes only the pressed look; editRadioSetClicked comes from real clicks, so it is not emitted
// here.
void RigWindow::setEditRadioSetChecked(bool on) { m_editRadioSet->setChecked(on); }
