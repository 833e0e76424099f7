/*
 * Shows the cluster session's text and status and passes the operator's commands, node choice and
 * settings on. Text and status from the session are not drawn at once: they wait in m_pendingText
 * and m_pendingStatus until m_textFlush fires, and flushPendingText then inserts, trims and
 * scrolls in one go. Code that needs the text complete, or is about to change the font, flushes
 * first. A selection in the text stops the automatic scrolling and is reported to m_picker.
 * startClusterWindow must run before a login is shown, since the login saves what the controls
 * hold.
 */
#include "spots/cluster/ClusterConsoleWindow.h"

#include "platform/DebugLog.h"
#include "spots/cluster/ClusterCommandList.h"
#include "spots/cluster/ClusterPrefsPanel.h"
#include "spots/cluster/ClusterSettings.h"
#include "spots/cluster/ClusterTextTrim.h"
#include "spots/cluster/ClusterWindowHost.h"
#include "spots/cluster/DXClusterController.h"

#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace {

const QString courier = QStringLiteral("Courier");
constexpr double standardFontSize = 12.0;
// How long the session's lines wait to be laid out together: about a frame,
// so the text still looks live while a flood costs one layout a frame.
constexpr int textFlushMsecs = 16;

// The light and scrolling images: a ball of one colour.
QIcon ball(const QColor &colour)
{
    QPixmap pixmap(14, 14);
    // A new pixmap's content is undefined, so it is cleared before the ball is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // A circle of 12 in a square of 14 leaves one pixel free all round for the smoothed edge.
    painter.drawEllipse(1, 1, 12, 12);
    return QIcon(pixmap);
}

QIcon greyBulb() { return ball(Qt::gray); }
QIcon blueBulb() { return ball(QColor(40, 110, 230)); }
QIcon greenBulb() { return ball(QColor(40, 180, 60)); }
QIcon redBulb() { return ball(QColor(220, 40, 40)); }

// Courier at the standard size, or the system's fixed-pitch font when Courier
// is missing: the nodes line their "DX de" columns up with spaces.
QFont standardClusterFont()
{
    if (QFontDatabase::hasFamily(courier))
        return QFont(courier, int(standardFontSize));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system font comes in its own size and is brought to the same 12 points as Courier.
    font.setPointSizeF(standardFontSize);
    return font;
}

} // namespace

// The controls are built before they are connected, and both before the first states are set,
// because each step uses the pointers made by the one before. The font given here serves only
// until loadFont runs.
ClusterConsoleWindow::ClusterConsoleWindow(DXClusterController &controller, ClusterSettings &settings,
                                           ClusterWindowHost &host, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_settings(settings)
    , m_host(host)
    , m_picker(host)
    , m_clusterFont(courier, 14)
{
    setObjectName(QStringLiteral("clusterConsoleWindow"));
    m_textFlush = new QTimer(this);
    m_textFlush->setSingleShot(true);
    m_textFlush->setInterval(textFlushMsecs);
    connect(m_textFlush, &QTimer::timeout, this, &ClusterConsoleWindow::flushPendingText);
    buildControls();
    connectControls();
    setActivityLight(Light::idle);
    m_light->setEnabled(false);
    // There is no node to take a command yet; showSessionState enables the pop-up at login.
    m_commands->setEnabled(false);
    showScrollingIdle();
}

ClusterConsoleWindow::~ClusterConsoleWindow() = default;

// ---- Building ----

void ClusterConsoleWindow::buildControls()
{
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("clusterTextView"));
    // Without wrapping, one line of text is one step of the vertical scroll bar, which the scroll
    // correction in flushPendingText counts on.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(m_clusterFont);
    // Text is added and trimmed all through a session; an undo history would keep what the
    // trimming removes.
    m_text->setUndoRedoEnabled(false);
    m_prefs = new ClusterPrefsPanel(m_settings, m_host, this);

    auto *textColumn = new QWidget(this);
    auto *column = new QVBoxLayout(textColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildTopRow());
    column->addWidget(m_text, 1);
    column->addWidget(buildFindBar());
    column->addWidget(buildCommandRow());

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(textColumn);
    splitter->addWidget(m_prefs);
    // Only the text column grows with the window; the preferences keep their width.
    splitter->setStretchFactor(0, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    // The two menu actions double the buttons of the command row; the handlers keep both ticked
    // alike.
    m_autoTuneMenuItem = new QAction(QStringLiteral("Auto Tune"), this);
    m_autoTuneMenuItem->setObjectName(QStringLiteral("autoTuneMenuItem"));
    m_autoTuneMenuItem->setCheckable(true);
    m_autoLookupMenuItem = new QAction(QStringLiteral("Auto Lookup"), this);
    m_autoLookupMenuItem->setObjectName(QStringLiteral("autoLookupMenuItem"));
    m_autoLookupMenuItem->setCheckable(true);
}

QWidget *ClusterConsoleWindow::buildTopRow()
{
    auto *row = new QWidget(this);
    m_nodes = new QComboBox(row);
    m_nodes->setObjectName(QStringLiteral("clusterPopUp"));
    m_nodes->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_connect = new QPushButton(QStringLiteral("Connect"), row);
    m_connect->setObjectName(QStringLiteral("connectButton"));
    m_connect->setCheckable(true);
    m_light = new QToolButton(row);
    m_light->setObjectName(QStringLiteral("clusterConnectedButton"));
    m_light->setAutoRaise(true);
    m_status = new QLabel(row);
    m_status->setObjectName(QStringLiteral("dxclusterStatusTextField"));
    // A long status (a node list's path, a node's long title) wraps in the
    // room the row leaves it rather than widening the main window past the
    // screen: its text asks for no width. The whole text is also in the
    // cluster text below and in the label's tool tip.
    m_status->setWordWrap(true);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_listVersion = new QLabel(row);
    m_listVersion->setObjectName(QStringLiteral("dxclusterListVersionTextField"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_nodes);
    layout->addWidget(m_connect);
    layout->addWidget(m_light);
    layout->addWidget(m_status, 1);
    layout->addWidget(m_listVersion);
    return row;
}

QWidget *ClusterConsoleWindow::buildCommandRow()
{
    auto *row = new QWidget(this);
    m_commands = new QComboBox(row);
    m_commands->setObjectName(QStringLiteral("commandsPopUp"));
    // Shown while the current index is -1, which is why filling the list and sending a command
    // both end by setting that index.
    m_commands->setPlaceholderText(QStringLiteral("Commands"));
    m_input = new QLineEdit(row);
    m_input->setObjectName(QStringLiteral("userInputTextField"));
    m_input->setPlaceholderText(QStringLiteral("Command to the node"));
    // The two switch buttons get their text from buttonTitles, as it depends on the setting.
    m_autoTune = new QPushButton(row);
    m_autoTune->setObjectName(QStringLiteral("autoTuneButton"));
    m_autoTune->setCheckable(true);
    m_autoLookup = new QPushButton(row);
    m_autoLookup->setObjectName(QStringLiteral("autoLookupButton"));
    m_autoLookup->setCheckable(true);
    m_lastSpot = new QPushButton(QStringLiteral("Last Spot"), row);
    m_previousSpot = new QPushButton(QStringLiteral("Previous Spot"), row);
    m_font = new QPushButton(QStringLiteral("Font…"), row);
    m_scrolling = new QToolButton(row);
    m_scrolling->setObjectName(QStringLiteral("scrollingDisabledButton"));
    m_scrolling->setAutoRaise(true);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_commands);
    layout->addWidget(m_input, 1);
    for (QWidget *control : std::initializer_list<QWidget *>{m_autoTune, m_autoLookup, m_lastSpot, m_previousSpot,
                                                             m_font, m_scrolling})
        layout->addWidget(control);
    return row;
}

QWidget *ClusterConsoleWindow::buildFindBar()
{
    m_findBar = new QWidget(this);
    m_findField = new QLineEdit(m_findBar);
    m_findField->setObjectName(QStringLiteral("clusterFindField"));
    m_findField->setPlaceholderText(QStringLiteral("Find"));
    auto *previous = new QPushButton(QStringLiteral("Previous"), m_findBar);
    auto *next = new QPushButton(QStringLiteral("Next"), m_findBar);
    auto *done = new QPushButton(QStringLiteral("Done"), m_findBar);
    auto *layout = new QHBoxLayout(m_findBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_findField, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(done);
    connect(m_findField, &QLineEdit::returnPressed, this, [this] { findNext(false); });
    connect(next, &QPushButton::clicked, this, [this] { findNext(false); });
    connect(previous, &QPushButton::clicked, this, [this] { findNext(true); });
    connect(done, &QPushButton::clicked, m_findBar, &QWidget::hide);
    // Hidden until findAction shows it; "Done" hides it again and leaves the text searched for in
    // the field.
    m_findBar->hide();
    return m_findBar;
}

// The pop-ups, buttons and menu actions are connected by signals that only the operator's own use
// sends (activated, clicked, triggered). Setting an index or a tick from code therefore does not
// come back as a command to the controller or a save of the preferences.
void ClusterConsoleWindow::connectControls()
{
    connect(m_nodes, &QComboBox::activated, this, [this](int index) { m_controller.changedCluster(index); });
    // The button has already changed its tick by the time of the click, so "on" is the state asked
    // for; showSessionState later sets it to the state reached.
    connect(m_connect, &QPushButton::clicked, this, [this](bool on) { m_controller.changedConnect(on); });
    connect(m_commands, &QComboBox::activated, this, &ClusterConsoleWindow::selectedCommand);
    connect(m_input, &QLineEdit::returnPressed, this, &ClusterConsoleWindow::userEnteredText);
    connect(m_autoTune, &QPushButton::clicked, this, &ClusterConsoleWindow::changedAutoTune);
    connect(m_autoLookup, &QPushButton::clicked, this, &ClusterConsoleWindow::changedAutoLookup);
    connect(m_autoTuneMenuItem, &QAction::triggered, this, &ClusterConsoleWindow::toggleAutoTune);
    connect(m_autoLookupMenuItem, &QAction::triggered, this, &ClusterConsoleWindow::toggleAutoLookup);
    connect(m_lastSpot, &QPushButton::clicked, this, &ClusterConsoleWindow::lastSpot);
    connect(m_previousSpot, &QPushButton::clicked, this, &ClusterConsoleWindow::previousSpot);
    connect(m_font, &QPushButton::clicked, this, &ClusterConsoleWindow::openFontDialog);
    connect(m_scrolling, &QToolButton::clicked, this, &ClusterConsoleWindow::scrollingDisabledButtonPressed);
    connect(m_text, &QPlainTextEdit::selectionChanged, this, &ClusterConsoleWindow::clusterSelectionChanged);
}

// ---- Start and preferences ----

void ClusterConsoleWindow::startClusterWindow()
{
    // The preferences are loaded here, before any login can save them.
    loadDXCommands();
    loadPrefs();
    showScrollingIdle();
}

void ClusterConsoleWindow::loadDXCommands()
{
    m_commands->clear();
    // When no folder has the file, the path is empty, load gives no commands and the pop-up stays
    // empty.
    m_commands->addItems(ClusterCommandList::load(ClusterCommandList::findFile(m_host.commandListFolders())));
    // Filling an empty pop-up selects its first entry; this takes the selection away so that the
    // placeholder shows.
    m_commands->setCurrentIndex(-1);
}

// Brings the stored settings into the controls. The menu actions copy the buttons, so the buttons
// must be set first.
void ClusterConsoleWindow::loadPrefs()
{
    m_autoTune->setChecked(m_settings.autoTune.value());
    m_autoLookup->setChecked(m_settings.autoLookup.value());
    m_autoTuneMenuItem->setChecked(m_autoTune->isChecked());
    m_autoLookupMenuItem->setChecked(m_autoLookup->isChecked());
    buttonTitles();
    m_prefs->loadPrefs();
    loadFont();
}

void ClusterConsoleWindow::loadFont()
{
    // Waiting lines take the font that holds when they are inserted, so they go in before it
    // changes.
    flushPendingText();
    // Both name and size must be stored. Otherwise the standard font is used without being stored,
    // so the choice stays open.
    if (!m_settings.fontName.isStored() || !m_settings.fontSize.isStored()) {
        m_clusterFont = standardClusterFont();
    } else {
        const QString name = m_settings.fontName.value();
        const double size = m_settings.fontSize.value();
        // The size is checked too, because a font can only be set to a point size above zero.
        if (QFontDatabase::hasFamily(name) && size > 0.0) {
            m_clusterFont = QFont(name);
            m_clusterFont.setPointSizeF(size);
        } else {
            debugLog(QStringLiteral("DXClusterController:font: %1 size: %2 not found").arg(name).arg(size, 0, 'f', 6));
            m_clusterFont = standardClusterFont();
            // The replacement is stored, so the next load does not look for the missing font
            // again.
            m_settings.fontName.set(m_clusterFont.family());
            m_settings.fontSize.set(m_clusterFont.pointSizeF());
        }
    }
    m_text->setFont(m_clusterFont);
    fitInputFieldToFont();
}

void ClusterConsoleWindow::fitInputFieldToFont()
{
    m_input->setFont(m_clusterFont);
    const QFontMetricsF metrics(m_clusterFont);
    // Ascent and descent are rounded up separately so that neither is cut off: 11.2 and 3.1 give
    // 12 + 4, and with the 5 pixels of margin a height of 21.
    m_input->setFixedHeight(int(std::ceil(metrics.ascent()) + std::ceil(metrics.descent())) + 5);
}

// Writes what the controls hold, not what was last loaded. Called before loadPrefs, it would store
// both switches as off, the state the buttons are created in.
void ClusterConsoleWindow::savePrefs()
{
    m_prefs->savePrefs();
    m_settings.autoTune.set(m_autoTune->isChecked());
    m_settings.autoLookup.set(m_autoLookup->isChecked());
}

bool ClusterConsoleWindow::autoTune() const { return m_settings.autoTune.value(); }

bool ClusterConsoleWindow::autoLookup() const { return m_settings.autoLookup.value(); }

// The titles follow the settings and not the buttons, so a change must be saved before this is
// called.
void ClusterConsoleWindow::buttonTitles()
{
    m_autoLookup->setText(m_settings.autoLookup.value() ? QStringLiteral("Auto Lookup On")
                                                        : QStringLiteral("Auto Lookup Off"));
    m_autoTune->setText(m_settings.autoTune.value() ? QStringLiteral("Auto Tune On") : QStringLiteral("Auto Tune Off"));
}

// Runs after the button has changed. Ticking the menu action from code does not trigger it, so the
// two do not call each other in a circle.
void ClusterConsoleWindow::changedAutoTune()
{
    m_autoTuneMenuItem->setChecked(m_autoTune->isChecked());
    savePrefs();
    buttonTitles();
}

void ClusterConsoleWindow::changedAutoLookup()
{
    m_autoLookupMenuItem->setChecked(m_autoLookup->isChecked());
    savePrefs();
    buttonTitles();
}

// The menu action has already changed its own tick; the button is made to follow. setChecked sends
// no click, so the handler is called directly, and it sets the action from the button again.
void ClusterConsoleWindow::toggleAutoTune()
{
    m_autoTune->setChecked(!m_autoTune->isChecked());
    changedAutoTune();
}

void ClusterConsoleWindow::toggleAutoLookup()
{
    m_autoLookup->setChecked(!m_autoLookup->isChecked());
    changedAutoLookup();
}

// ---- Commands ----

void ClusterConsoleWindow::selectedCommand(int index)
{
    // An index outside the list would give an empty text and send the node a bare line end.
    if (index < 0 || index >= m_commands->count())
        return;
    // The line end completes the command; entries of the list carry none.
    m_controller.sendTelnet(m_commands->itemText(index) + QLatin1Char('\n'));
    m_commands->setCurrentIndex(-1);
}

void ClusterConsoleWindow::userEnteredText()
{
    // Sent as typed, without trimming; an empty field sends just the line end.
    m_controller.sendTelnet(m_input->text() + QLatin1Char('\n'));
    m_input->clear();
}

// ---- The session's reports ----

void ClusterConsoleWindow::showStatus(const QString &text)
{
    // A node in full flow names a new status with each line: the label shows
    // the latest once a frame, with the text.
    m_pendingStatus = text.trimmed();
    // A running timer is left alone: starting it again with each line would put the display off
    // for as long as a flood lasts.
    if (!m_textFlush->isActive())
        m_textFlush->start();
}

// Shares its timer with the status, so whichever comes first sets the moment at which both are
// shown.
void ClusterConsoleWindow::appendText(const ClusterDisplayLine &line)
{
    m_pendingText.append(line);
    if (!m_textFlush->isActive())
        m_textFlush->start();
}

void ClusterConsoleWindow::showNodeList(const QStringList &titles, int selected, const QString &versionText)
{
    // Clearing and refilling moves the current index; blocked, this is not reported as a change of
    // node.
    const QSignalBlocker blocker(m_nodes);
    m_nodes->clear();
    m_nodes->addItems(titles);
    // Set after the titles are in, since the index counts in the new list.
    m_nodes->setCurrentIndex(selected);
    m_listVersion->setText(versionText);
}

void ClusterConsoleWindow::showSessionState(bool loggedIn)
{
    // This sets the tick to what the session reached, so a click that led to no login does not
    // leave the button on.
    m_connect->setChecked(loggedIn);
    m_connect->setText(loggedIn ? QStringLiteral("Connected") : QStringLiteral("Connect"));
    m_commands->setEnabled(loggedIn);
    // A login keeps what the operator set for the node that took it.
    if (loggedIn)
        savePrefs();
}

// Resets the connect button alone; the command pop-up and the preferences are not touched.
void ClusterConsoleWindow::showAutoConnectDisabled()
{
    m_connect->setChecked(false);
    m_connect->setText(QStringLiteral("Connect"));
}

void ClusterConsoleWindow::setActivityLight(Light light)
{
    switch (light) {
    case Light::idle:
        m_light->setIcon(greyBulb());
        break;
    case Light::cluster:
        m_light->setIcon(blueBulb());
        break;
    case Light::wsjtx:
        m_light->setIcon(greenBulb());
        break;
    }
}

// ---- The text window ----

void ClusterConsoleWindow::appendTextToView(const QString &text, const QString &colour)
{
    // Goes through the same queue as the session's lines, so it lands behind those still waiting,
    // and the flush shows it before this returns.
    m_pendingText.append(ClusterDisplayLine{text, ClusterDisplayLine::Kind::received, colour});
    flushPendingText();
}

void ClusterConsoleWindow::flushPendingText()
{
    // A flush may be called directly while the timer runs; its shot would then find nothing left
    // to do.
    m_textFlush->stop();
    // An empty status is still a status and clears the label; only no status at all leaves it as
    // it is.
    if (m_pendingStatus) {
        m_status->setText(*std::exchange(m_pendingStatus, std::nullopt));
        m_status->setToolTip(m_status->text());
    }
    if (m_pendingText.isEmpty())
        return;
    const bool shown = m_host.clusterTabShown();
    // Selection and scroll position are read before the text changes, since inserting and trimming
    // can move both.
    const bool hasSelection = m_text->textCursor().hasSelection();
    QScrollBar *scroll = m_text->verticalScrollBar();
    const int firstVisibleLine = scroll->value();

    insertPendingText();

    // Whole lines leave the top until the text fits: trimming once after the
    // batch leaves the same lines as trimming after each of its lines.
    QTextDocument *document = m_text->document();
    // Counted after the insertion, so that the difference below is the trimmed lines alone.
    const int linesBefore = document->blockCount();
    const qsizetype removed = ClusterTextTrim::charactersToRemove(*document);
    if (removed > 0) {
        // The document moves the selection back with the text it covers.
        m_selectionChangeLookupSuspended = hasSelection;
        QTextCursor top(document);
        // A new cursor stands at the start of the document, so this selects exactly the characters
        // to be removed.
        top.setPosition(int(removed), QTextCursor::KeepAnchor);
        top.removeSelectedText();
    }
    const int linesRemoved = linesBefore - document->blockCount();

    // An empty document already counts one character, its closing paragraph mark, so 2 means there
    // is text. While the tab is hidden the scroll bar is left as it is.
    if (shown && document->characterCount() >= 2) {
        if (hasSelection)
            scroll->setValue(firstVisibleLine - linesRemoved);
        else
            scroll->setValue(scroll->maximum());
    }
    // Cleared only after the trimming, so that the selection changes it causes are reported as
    // suspended and later ones are not.
    m_selectionChangeLookupSuspended = false;
}

void ClusterConsoleWindow::insertPendingText()
{
    // The queue is emptied before the insertion, so lines added meanwhile wait for the next flush
    // and are not lost or shown twice.
    const QList<ClusterDisplayLine> lines = std::exchange(m_pendingText, {});
    QTextCharFormat format;
    format.setFont(m_clusterFont);
    QString formatColour;
    // Insertion through the view's own cursor would replace what the operator has selected; this
    // separate one stands at the end.
    QTextCursor end(m_text->document());
    end.movePosition(QTextCursor::End);
    // One edit: the window lays the new lines out once, when it closes. Each
    // line keeps its own insertion, so the lines' breaks stay as they came.
    end.beginEditBlock();
    for (const ClusterDisplayLine &line : lines) {
        // The colour is read from its name only when it changes: for two plain lines, two red ones
        // and a plain one the format changes twice. Both start out plain, so the first plain line
        // needs no change.
        if (line.colour != formatColour) {
            formatColour = line.colour;
            if (formatColour.isEmpty())
                format.clearForeground();
            else
                format.setForeground(QColor::fromString(formatColour));
        }
        end.insertText(line.text, format);
    }
    end.endEditBlock();
}

void ClusterConsoleWindow::clusterSelectionChanged()
{
    QString selected = m_text->textCursor().selectedText();
    // The document gives the breaks between selected lines as paragraph separators; they become
    // ordinary line ends here.
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // The old selection is kept for the picker, which gets both, and the new one is stored before
    // the picker is called.
    const QString before = m_lastSelectedText;
    m_lastSelectedText = selected;
    m_picker.selectionChanged(before, selected, m_selectionChangeLookupSuspended);
}

void ClusterConsoleWindow::updateScrollingIndicator()
{
    if (!m_text->textCursor().hasSelection()) {
        showScrollingIdle();
        return;
    }
    // Enabled only while text is selected, when a press can bring the scrolling back.
    m_scrolling->setEnabled(true);
    m_scrolling->setToolTip(QStringLiteral("Auto-Scrolling Disabled"));
    // The flag turns before the icon is chosen and showScrollingIdle clears it, so a new selection
    // begins with red, then grey, then red again.
    m_scrollingBlinkRed = !m_scrollingBlinkRed;
    m_scrolling->setIcon(m_scrollingBlinkRed ? redBulb() : greyBulb());
}

void ClusterConsoleWindow::showScrollingIdle()
{
    m_scrollingBlinkRed = false;
    m_scrolling->setEnabled(false);
    m_scrolling->setIcon(greyBulb());
    m_scrolling->setToolTip(QStringLiteral("Auto-Scrolling Enabled"));
}

void ClusterConsoleWindow::scrollingDisabledButtonPressed()
{
    // Waiting lines go in first, so that the end jumped to is the real one.
    flushPendingText();
    if (m_text->document()->isEmpty())
        return;
    QTextCursor end(m_text->document());
    end.movePosition(QTextCursor::End);
    // A cursor without an anchor drops the selection, and with it the reason for holding the text
    // still: later flushes scroll to the end again.
    m_text->setTextCursor(end);
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
}

// ---- Find and font ----

void ClusterConsoleWindow::selectedPanel() { m_text->setFocus(); }

void ClusterConsoleWindow::findAction()
{
    m_findBar->show();
    m_findField->setFocus();
    // The former search text is selected, so typing replaces it and Return repeats it.
    m_findField->selectAll();
}

void ClusterConsoleWindow::findNext(bool backwards)
{
    // Lines still waiting are put in first so that the search covers them.
    flushPendingText();
    const QString wanted = m_findField->text();
    if (wanted.isEmpty())
        return;
    const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // The search goes on from the cursor and ignores case. A match becomes the selection, so the
    // next call finds the one after it, and the scrolling stops as for any other selection.
    if (m_text->find(wanted, flags))
        return;
    // Wrap round once before telling the operator there is none.
    QTextCursor start(m_text->document());
    // A backward search goes round by way of the end, a forward one by way of the start. When this
    // finds nothing either, the cursor stays there and the old selection is gone.
    start.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    m_text->setTextCursor(start);
    if (!m_text->find(wanted, flags))
        m_host.beep();
}

void ClusterConsoleWindow::openFontDialog()
{
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, m_clusterFont, this, QStringLiteral("Cluster Font"));
    // A cancelled dialog still returns a font, so the flag decides and not the font.
    if (chosen)
        changeFont(font);
}

void ClusterConsoleWindow::changeFont(const QFont &font)
{
    // Lines that came before the change keep the font they came in.
    flushPendingText();
    m_clusterFont = font;
    fitInputFieldToFont();
    // Storing both values is what makes loadFont use this font at the next start instead of the
    // standard one.
    m_settings.fontName.set(font.family());
    m_settings.fontSize.set(font.pointSizeF());
    m_controller.showUserStatus(
        QStringLiteral("Font changed to %1, %2 pt.").arg(font.family()).arg(font.pointSizeF(), 0, 'f', 1));
}
