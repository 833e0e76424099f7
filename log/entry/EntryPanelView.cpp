/*
 * Builds the entry panel and keeps it in step with LookupController. The builders create one line
 * edit per field and register edits and labels by field number in m_edits and m_titles, which the
 * display methods use later, so the tabs and the side column are built before the controller's
 * signals are connected. What the operator types goes from the line edit to the controller, which
 * returns the text to show; how the edit ended follows, worked out jointly by eventFilter and
 * makeEdit. In the other direction, controller signals bring texts, fades, colours, styles and
 * visibility back to the widgets. Check boxes write to the settings, except the leading-zeros box,
 * which goes through the controller.
 */
#include "log/entry/EntryPanelView.h"

#include "log/entry/LookupPageControls.h"
#include "log/entry/TextFade.h"

#include "log/entry/DuplicateLight.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupController.h"
#include "platform/DebugLog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QTextCharFormat>
#include <QLineEdit>
#include <QFontDatabase>
#include <QIcon>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStackedWidget>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QVBoxLayout>

using Field = EntryField;
using Switch = EntryPanelSettings::Switch;

// The controller and the settings are both read while the widgets are built, so neither may be
// null. The order of the body matters: options stack, tabs, buttons, side column, connections, and
// last the first drawing of the controller's present state.
EntryPanelView::EntryPanelView(LookupController *controller, EntryPanelSettings *settings, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_settings(settings)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("entry_panel"));
    // Has to exist before the two tab builders run, because each adds its page of check boxes
    // here. The DX tab is built first and so gets page 0, the contest tab page 1, the same numbers
    // as the tabs themselves.
    m_tabOptions = new QStackedWidget(this);
    m_tabOptions->setObjectName(QStringLiteral("dxContestOptions"));
    m_tabs->setObjectName(QStringLiteral("dxContestTabView"));
    m_tabs->addTab(buildDXTab(), QStringLiteral("DX"));
    m_tabs->addTab(buildContestTab(), QStringLiteral("Contest"));
    // Chosen before currentChanged is connected to the controller. Adding the first tab already
    // emits currentChanged(0); with selectTab connected earlier, that would overwrite the
    // selection read here. Any index other than 0 means the contest tab.
    m_tabs->setCurrentIndex(controller->selectedTab() == 0 ? 0 : 1);

    m_lookupButton = makeCommandButton(QStringLiteral("Look Up"), "lookupButton", true);
    m_timeOnButton = makeCommandButton(QStringLiteral("Time On"), "timeOnButton", false);
    m_timeOffButton = makeCommandButton(QStringLiteral("Time Off"), "timeOffButton", false);
    m_beamButton = makeCommandButton(QStringLiteral("Beam"), "beam_button", false);
    m_reverseBeamButton = makeCommandButton(QStringLiteral("Reverse Beam"), "beam_reverse_button", false);
    m_logButton = makeCommandButton(QStringLiteral("Log"), "logButton", true);
    m_logButton->setDefault(true);
    // This button and Clear do not go through makeCommandButton, so they keep the desktop's
    // push-button look.
    m_logAndClearButton = new QPushButton(QStringLiteral("Log and Clear"), this);
    m_logAndClearButton->setObjectName(QStringLiteral("logAndClearButton"));
    auto *clearButton = new QPushButton(QStringLiteral("Clear"), this);
    clearButton->setObjectName(QStringLiteral("clearButton"));

    // Kept as a member because addCommandWidget inserts into this row later. It relies on the
    // reverse-beam button being the last widget before the stretch; moving either one changes
    // where added widgets land.
    QHBoxLayout *buttons = m_commandRow = new QHBoxLayout;
    buttons->setSpacing(2);
    for (QPushButton *button : {m_lookupButton, m_timeOnButton, m_timeOffButton, m_beamButton, m_reverseBeamButton})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(clearButton);
    buttons->addWidget(m_logAndClearButton);
    buttons->addWidget(m_logButton);
    // On a laptop screen (1280 by 800) the panel shows every field and every
    // command without scrolling and leaves the log table its rows: the tabs
    // with the command row under them, and beside them a column with the
    // duplicate light, the tab's check boxes and the lookup pages.
    auto *fieldsAndCommands = new QVBoxLayout;
    auto *side = new QVBoxLayout;
    for (QVBoxLayout *column : {fieldsAndCommands, side})
        column->setSpacing(2);
    fieldsAndCommands->addWidget(m_tabs);
    fieldsAndCommands->addLayout(buttons);
    // Creates the duplicate button, the time-on warning and the local time label. The connections
    // further down take m_dupButton and m_localTime as receivers and the drawing calls at the end
    // dereference them, so this has to run first.
    side->addWidget(buildFurnitureRow());
    side->addWidget(m_tabOptions);
    side->addWidget(new LookupPageControls(controller, this));
    side->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    // The stretch of 1 gives spare width to the fields; the side column, with none, stays near its
    // preferred width.
    layout->addLayout(fieldsAndCommands, 1);
    layout->addLayout(side);
    connect(m_tabs, &QTabWidget::currentChanged, m_tabOptions, &QStackedWidget::setCurrentIndex);
    // The first tab was selected before the connection above existed, so the stack is set by hand
    // once; from then on it follows the signal.
    m_tabOptions->setCurrentIndex(m_tabs->currentIndex());

    // The controller is handed the caption of the control that asked: "Log" from this button, "Log
    // QSO" from the shortcut's action. Changing a caption therefore changes what logIt receives.
    connect(m_logButton, &QPushButton::clicked, this, [this] { m_controller->logIt(m_logButton->text()); });
    // Ctrl+Return logs from any field of the panel, as the log menu item does.
    auto *logAction = new QAction(QStringLiteral("Log QSO"), this);
    logAction->setObjectName(QStringLiteral("logQSOAction"));
    logAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    // Restricts the shortcut to focus inside the panel. The default window-wide context would also
    // fire outside it, and could become ambiguous with another action in the window on the same
    // keys.
    logAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(logAction);
    connect(logAction, &QAction::triggered, this, [this, logAction] { m_controller->logIt(logAction->text()); });
    connect(m_logAndClearButton, &QPushButton::clicked, this, [this] { m_controller->logAndClear(); });
    connect(m_lookupButton, &QPushButton::clicked, controller, &LookupController::lookupButtonPressed);
    connect(m_timeOnButton, &QPushButton::clicked, controller, &LookupController::setQSOBeginTime);
    connect(m_timeOffButton, &QPushButton::clicked, controller, &LookupController::setQSOFinishTime);
    connect(m_beamButton, &QPushButton::clicked, controller, &LookupController::beamButtonPressed);
    connect(m_reverseBeamButton, &QPushButton::clicked, controller, &LookupController::reverseBeamButtonPressed);
    connect(clearButton, &QPushButton::clicked, this, [this] { m_controller->clearLogFieldsAndFocusOnCallSign(); });
    // Together with the next connection this makes a circle: a click calls selectTab, and
    // selectedTabChanged sets the tab again. It ends there because QTabWidget emits nothing when
    // the index is already current.
    connect(m_tabs, &QTabWidget::currentChanged, controller, &LookupController::selectTab);
    connect(controller, &LookupController::selectedTabChanged, this, [this](int index) {
        m_tabs->setCurrentIndex(index == 0 ? 0 : 1);
    });
    connect(controller, &LookupController::fieldFaded, this, [this](EntryField field, const QString &text) {
        TextFade::fadeToText(lineEdit(field), text);
    });
    connect(controller, &LookupController::fieldChanged, this, [this](EntryField field, const QString &text) {
        // A plain change ends a fade that would bring an older text.
        TextFade::cancel(lineEdit(field));
        // An equal text is not set again, since setText would move the cursor to the end while the
        // operator is typing. setText emits textChanged but not textEdited, so a change made here
        // does not run the typing handler of makeEdit. It also clears the modified flag, which
        // keeps the mode fields from reporting it as the operator's change.
        if (QLineEdit *edit = lineEdit(field); edit && edit->text() != text) {
            edit->setText(text);
            // Colour ranges are positions in the former text and would mark the wrong letters of
            // the new one, so an empty list takes them off. Colours for a new text must therefore
            // be signalled after the text itself.
            if (field == Field::qslviaTextField)
                colourQslVia({}, QColor());
        }
    });
    connect(controller, &LookupController::qslViaColoured, this, &EntryPanelView::colourQslVia);
    connect(controller, &LookupController::fieldStyleChanged, this, &EntryPanelView::applyFieldStyle);
    connect(controller, &LookupController::dupToolTipChanged, m_dupButton, &QWidget::setToolTip);
    connect(controller, &LookupController::localTimeChanged, m_localTime, &QLabel::setText);
    connect(controller, &LookupController::focusCallSignRequested, this, &EntryPanelView::focusCallSign);
    connect(controller, &LookupController::linkColorChanged, this, &EntryPanelView::colourLinkFields);
    connect(controller, &LookupController::duplicateLightChanged, this, &EntryPanelView::showDuplicateLight);
    connect(controller, &LookupController::timeOnWarningChanged, this, &EntryPanelView::showTimeOnWarning);
    connect(controller, &LookupController::contestFieldsVisibilityChanged, this,
            &EntryPanelView::applyContestFieldsVisibility);
    connect(controller, &LookupController::progressAnimationStopped, this, [this] {
        m_dxProgress->hide();
        m_contestProgress->hide();
    });
    // The signals above report changes only. What the controller already holds is drawn once here,
    // after the edits and the duplicate button have been created.
    showDuplicateLight();
    showTimeOnWarning();
    applyContestFieldsVisibility();
}

// The duplicate light with its show-previous button, the time-on warning,
// the local time of the looked-up station and the lookup progress indicators.
QWidget *EntryPanelView::buildFurnitureRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_dupButton = new QPushButton(row);
    m_dupButton->setObjectName(QStringLiteral("dupButton"));
    // Only the starting text; dupToolTipChanged replaces it later.
    m_dupButton->setToolTip(m_controller->dupToolTip());
    m_dupButton->setFlat(true);
    m_dupButton->setIconSize(QSize(20, 20));
    m_showPreviousButton = new QPushButton(QStringLiteral("Show Previous"), row);
    m_showPreviousButton->setObjectName(QStringLiteral("showPreviousButton"));
    applyCommandButtonLook(m_showPreviousButton, false);
    m_utcWarning = new QLabel(row);
    m_utcWarning->setObjectName(QStringLiteral("utcWarningTextField"));
    QFont warningFont = m_utcWarning->font();
    warningFont.setBold(true);
    m_utcWarning->setFont(warningFont);
    // Holds 12 pixels even while the warning is empty, so a mark that fits into them appears
    // without shifting the local time.
    m_utcWarning->setMinimumWidth(12);
    m_localTime = new QLabel(row);
    m_localTime->setObjectName(QStringLiteral("localTimeTextView"));
    QFont localTimeFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    localTimeFont.setPointSize(14);
    m_localTime->setFont(localTimeFont);
    // The text is clipped to the view, never widening the panel.
    m_localTime->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_dxProgress = new QProgressBar(row);
    m_contestProgress = new QProgressBar(row);
    for (auto [bar, name] : {std::pair{m_dxProgress, "lookupProgressIndicator"},
                             std::pair{m_contestProgress, "contestLookupProgressIndicator"}}) {
        bar->setObjectName(QLatin1String(name));
        // A range from 0 to 0 turns QProgressBar into a busy indicator, which shows activity
        // without a percentage.
        bar->setRange(0, 0);
        bar->setMaximumWidth(60);
        bar->setTextVisible(false);
        // An explicit hide lasts when the panel is shown; a child that was never hidden would
        // appear together with its parent.
        bar->hide();
    }
    auto *duplicate = new QHBoxLayout;
    duplicate->addWidget(m_dupButton);
    duplicate->addWidget(m_showPreviousButton);
    duplicate->addStretch(1);
    duplicate->addWidget(m_dxProgress);
    duplicate->addWidget(m_contestProgress);
    auto *times = new QHBoxLayout;
    times->addWidget(new QLabel(QStringLiteral("Time on"), row));
    times->addWidget(m_utcWarning);
    // The label's size hint is ignored, so its width comes from this stretch: it gets what the
    // caption and the warning leave over.
    times->addWidget(m_localTime, 1);
    layout->addLayout(duplicate);
    layout->addLayout(times);
    connect(m_dupButton, &QPushButton::clicked, m_controller, &LookupController::dupButtonPressed);
    connect(m_showPreviousButton, &QPushButton::clicked, m_controller, &LookupController::showPreviousButtonPressed);
    return row;
}

// Parents the button to the panel, which owns it from the start, before any layout takes it in.
QPushButton *EntryPanelView::makeCommandButton(const QString &title, const char *name, bool bold)
{
    auto *button = new QPushButton(title, this);
    button->setObjectName(QLatin1String(name));
    applyCommandButtonLook(button, bold);
    return button;
}

// Used for the command row and for Show Previous. The style sheet names palette roles instead of
// fixed colours, so the button follows the desktop's colour scheme. It sets no font: a font rule
// in the sheet would win over the setFont below, and the bold argument would stop working.
void EntryPanelView::applyCommandButtonLook(QPushButton *button, bool bold)
{
    // A square, flat-faced button: the desktop's rounded push button would
    // set these apart from the fields they act on.
    button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 0px;"
                                         " padding: 3px 10px; background-color: palette(button); }"
                                         "QPushButton:pressed { background-color: palette(midlight); }"
                                         "QPushButton:disabled { color: palette(mid); }"));
    QFont font = button->font();
    font.setPointSize(13);
    font.setBold(bold);
    button->setFont(font);
}

// Takes the folder without a trailing slash, since showDuplicateLight adds the separator. It
// redraws at once so that the picture does not wait for the next duplicateLightChanged; with an
// empty folder the icon is left as it was.
void EntryPanelView::setLampFolder(const QString &folder)
{
    m_lampFolder = folder;
    showDuplicateLight();
}

// Reads the whole state from the controller and remembers nothing, so it can be called at any time
// and as often as needed. While the light is off, both buttons are disabled and no click on them
// reaches the controller.
void EntryPanelView::showDuplicateLight()
{
    const bool on = m_controller->duplicateLightOn();
    m_dupButton->setEnabled(on);
    // A lit light looks pushed in, a dark one stands out.
    m_dupButton->setDown(on);
    m_showPreviousButton->setEnabled(on);
    const auto bulb = DuplicateLight::Bulb(m_controller->duplicateBulb());
    // A missing picture shows an empty light.
    if (!m_lampFolder.isEmpty())
        m_dupButton->setIcon(QIcon(m_lampFolder + QLatin1Char('/') + DuplicateLight::bulbFileName(bulb)));
    // The contest call is coloured along with the light. Working on a copy of the edit's own
    // palette leaves the other roles alone. applyFieldStyle writes the same Text role, so for this
    // field the call that ran last decides the colour.
    if (QLineEdit *call = lineEdit(Field::contestCallSignTextField)) {
        QPalette palette = call->palette();
        palette.setColor(QPalette::Text, m_controller->contestCallColor());
        call->setPalette(palette);
    }
}

// Text and tool tip are read together, so the tip belongs to the warning being shown.
void EntryPanelView::showTimeOnWarning()
{
    m_utcWarning->setText(m_controller->timeOnWarning());
    m_utcWarning->setToolTip(m_controller->timeOnWarningToolTip());
}

// Walks all field numbers and skips those that are not contest fields or have no edit. The label
// is hidden with its edit, as it would otherwise stand alone. The remaining fields keep their row
// and column, and a hidden edit keeps its text and still takes changes from the controller.
void EntryPanelView::applyContestFieldsVisibility()
{
    for (int index = 0; index < entryFieldCount; ++index) {
        const auto field = EntryField(index);
        if (!isContestField(field) || !m_edits[size_t(index)])
            continue;
        const bool visible = m_controller->contestFieldVisible(field);
        m_edits[size_t(index)]->setVisible(visible);
        if (QLabel *label = m_titles[size_t(index)])
            label->setVisible(visible);
    }
}

// The default QColor is invalid, so this style carries a bold font but no colour of its own,
// whereas missingModeStyle sets gray on the regular weight at the same size.
EntryPanelView::TextStyle EntryPanelView::nativeModeStyle()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(12);
    font.setBold(true);
    return {font, QColor()};
}

EntryPanelView::TextStyle EntryPanelView::missingModeStyle()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(12);
    return {font, QColor(Qt::gray)};
}

// Sets colour, tool tip and font on each call, so nothing of an earlier style is left over: a
// field that was bold italic returns to the panel's font once the flag is off. Fields without an
// edit are passed over.
void EntryPanelView::applyFieldStyle(EntryField field)
{
    QLineEdit *edit = lineEdit(field);
    if (!edit)
        return;
    const LookupController::FieldStyle &style = m_controller->fieldStyle(field);
    QPalette palette = edit->palette();
    // An invalid colour falls back to the panel's own text colour. The qualified
    // QWidget::palette() is needed because the local variable hides the member function of that
    // name.
    palette.setColor(QPalette::Text, style.colour.isValid() ? style.colour : QWidget::palette().color(QPalette::Text));
    edit->setPalette(palette);
    edit->setToolTip(style.toolTip);
    edit->setFont(style.boldItalic ? changedValueFont() : font());
    // Repeated because the minimum width was measured in the previous font; the larger bold italic
    // one needs more room for the same value.
    fitToLongestValue(field);
}

// Returns a sample to measure, not a limit on the input: a longer value is still accepted and
// scrolls. An empty result means the field gets no minimum width. Time stamps need 19 characters,
// and the country and DXCC name fields of both tabs share one sample.
QString EntryPanelView::longestValue(EntryField field)
{
    switch (field) {
    case Field::utcTextField:
    case Field::utcEndTextField:
        return QStringLiteral("2026-12-14 18:35:30");
    case Field::countryTextField:
    case Field::contestCountryTextField:
    case Field::dxccTextField:
    case Field::contestDXCCNameTextField:
        return QStringLiteral("Tristan da Cunha & Gough Islands");
    case Field::bearingDisplayTextField:
        return QStringLiteral("359.9\u00B0/359.9\u00B0/359.9\u00B0 20,015 km");
    default:
        return QString();
    }
}

// A line edit scrolls a text wider than itself, hiding its start (the
// year of a time stamp, the first words of an entity): these fields are
// kept wide enough for their longest value in the font they show.
void EntryPanelView::fitToLongestValue(EntryField field)
{
    QLineEdit *edit = lineEdit(field);
    const QString longest = longestValue(field);
    if (!edit || longest.isEmpty())
        return;
    // The line edit's own room around its text: two pixels a side and the
    // cursor, its text and contents margins, then the frame the style adds.
    const QMargins text = edit->textMargins();
    const QMargins contents = edit->contentsMargins();
    // With all margins zero, a sample 133 pixels wide gives 133 + 4 + 1 = 138.
    const int inner = edit->fontMetrics().horizontalAdvance(longest) + 2 * 2 + 1 + text.left() + text.right()
                      + contents.left() + contents.right();
    // The style can only add its frame if it knows the edit's state. QLineEdit::initStyleOption,
    // which would fill this in, is protected, so the same kind of values are set here by hand; an
    // edit without a frame gets line width 0.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    // Only the width of the result is used; the height is passed because the style expects a full
    // size.
    const QSize outer = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                        QSize(inner, edit->sizeHint().height()), edit);
    // The larger value is taken in case a style returns less than the contents need. It is a
    // minimum and not a fixed width, so the grid may still widen the field.
    edit->setMinimumWidth(std::max(inner, outer.width()));
}

// Marks values through applyFieldStyle. Where Helvetica is not installed, Qt's font matching
// substitutes another family, while size, bold and italic are still requested.
QFont EntryPanelView::changedValueFont()
{
    QFont changed(QStringLiteral("Helvetica"));
    changed.setPointSize(14);
    changed.setBold(true);
    changed.setItalic(true);
    return changed;
}

// The e-mail and web-address fields are written in the link colour.
void EntryPanelView::colourLinkFields(const QColor &colour)
{
    for (Field field : {Field::emailTextField, Field::urlTextField}) {
        if (QLineEdit *edit = lineEdit(field)) {
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Text, colour);
            edit->setPalette(palette);
        }
    }
}

// Colours parts of the QSL-via text. Each event replaces the formats set by the one before, so all
// ranges travel in a single event and an empty list removes the colouring. The edit is used
// without a null check, which holds because the DX tab creates it before the signal is connected.
void EntryPanelView::colourQslVia(const QList<LookupController::TextRange> &ranges, const QColor &colour)
{
    QLineEdit *edit = lineEdit(Field::qslviaTextField);
    // A line edit takes text formats through an input-method event, placed
    // relative to its cursor; the text itself stays as it is.
    QTextCharFormat format;
    format.setForeground(colour);
    QList<QInputMethodEvent::Attribute> attributes;
    for (const LookupController::TextRange &range : ranges) {
        // Ranges count from the start of the text, the event from the cursor. With the cursor at
        // 10, a range starting at 4 is sent as -6, and the line edit adds the 10 back.
        attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
                                                       int(range.start) - edit->cursorPosition(), int(range.length),
                                                       format));
    }
    // Without preedit or commit text the event inserts nothing. sendEvent delivers it before
    // returning, so it may live on the stack; a posted event would have to be allocated.
    QInputMethodEvent event(QString(), attributes);
    QCoreApplication::sendEvent(edit, &event);
}

// Lists 36 fields for 9 rows, which fills four columns exactly; one more field would open a fifth
// and widen the panel. The order of the list is the order down the columns, so inserting a field
// shifts all those after it.
QWidget *EntryPanelView::buildDXTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildFieldGrid({{Field::callSignTextField, "Call"},
                                      {Field::megahertzTextField, "MHz"},
                                      {Field::bandTextField, "Band"},
                                      {Field::modeTextField, "Mode"},
                                      {Field::rstsTextField, "RST sent"},
                                      {Field::rstrTextField, "RST rcvd"},
                                      {Field::powTextField, "Power"},
                                      {Field::utcTextField, "Time on (UTC)"},
                                      {Field::utcEndTextField, "Time off (UTC)"},
                                      {Field::firstNameTextField, "First name"},
                                      {Field::lastNameTextField, "Last name"},
                                      {Field::streetTextField, "Street"},
                                      {Field::cityTextField, "City"},
                                      {Field::zipTextField, "ZIP"},
                                      {Field::stateTextField, "State"},
                                      {Field::postalStateTextField, "Postal state"},
                                      {Field::countyTextField, "County"},
                                      {Field::countryTextField, "Country"},
                                      {Field::dxccTextField, "DXCC"},
                                      {Field::dxccNumericTextField, "DXCC #"},
                                      {Field::cqTextField, "CQ"},
                                      {Field::ituTextField, "ITU"},
                                      {Field::gridTextField, "Grid"},
                                      {Field::locatorTextField, "Locator"},
                                      {Field::iotaTextField, "IOTA"},
                                      {Field::sotaTextField, "SOTA"},
                                      {Field::potaTextField, "POTA"},
                                      {Field::wwffTextField, "WWFF"},
                                      {Field::skccTextField, "SKCC"},
                                      {Field::tenTenTextField, "10-10"},
                                      {Field::qslviaTextField, "QSL via"},
                                      {Field::bearingDisplayTextField, "Bearing"},
                                      {Field::emailTextField, "E-mail"},
                                      {Field::urlTextField, "Web"},
                                      {Field::dxdeButton, "Spotter"},
                                      {Field::notesTextField, "Notes"}},
                                     9));
    layout->addStretch(1); // rows a contest hides stay empty at the bottom, not spread
    // The tab's check boxes stand beside the tabs, shown with their tab.
    auto *options = new QWidget;
    auto *boxes = new QVBoxLayout(options);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(0);
    boxes->addWidget(makeCheckBox(QStringLiteral("Include comments"), int(Switch::includeCommentsButton)));
    boxes->addWidget(makeCheckBox(QStringLiteral("Include CWops number"), int(Switch::includeCwopButton)));
    boxes->addWidget(makeCheckBox(QStringLiteral("Include SIG names"), int(Switch::includeSigNamesButton)));
    boxes->addWidget(makeCheckBox(QStringLiteral("Unattended logging"), int(Switch::unattendedLoggingCheckbox)));
    m_tabOptions->addWidget(options);
    // Has to follow buildFieldGrid, which creates the edit. makeEdit connected to the same signal
    // earlier, so controlTextDidEndEditing runs before this handler.
    connect(lineEdit(Field::modeTextField), &QLineEdit::editingFinished, m_controller, [this] {
        QLineEdit *mode = lineEdit(Field::modeTextField);
        // Typing sets the modified flag and setText clears it, so merely passing through the
        // field, or a mode filled in by the controller, is not reported as the operator's change.
        if (!mode->isModified())
            return;
        // Return and the later loss of focus can both end the same edit; clearing the flag keeps
        // the second from reporting the change again.
        mode->setModified(false);
        m_controller->userChangedModeLabelDX();
    });
    return page;
}

// Has 30 fields in 8 rows: three full columns and six fields in the fourth. Its options page must
// be added after the DX page, because the stack is switched by tab index.
QWidget *EntryPanelView::buildContestTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildFieldGrid({{Field::contestCallSignTextField, "Call"},
                                      {Field::contestIDTextField, "Contest"},
                                      {Field::contestMegahertzTextField, "MHz"},
                                      {Field::contestBandTextField, "Band"},
                                      {Field::contestModeTextField, "Mode"},
                                      {Field::contestPowTextField, "Power"},
                                      {Field::contestRstsTextField, "RST sent"},
                                      {Field::contestRstrTextField, "RST rcvd"},
                                      {Field::contestStxTextField, "Sent #"},
                                      {Field::contestStxStringTextField, "Sent exch."},
                                      {Field::contestSrxTextField, "Rcvd #"},
                                      {Field::contestSrxStringTextField, "Rcvd exch."},
                                      {Field::contestFirstNameTextField, "First name"},
                                      {Field::contestLastNameTextField, "Last name"},
                                      {Field::contestStreetTextField, "Street"},
                                      {Field::contestCityTextField, "City"},
                                      {Field::contestZipTextField, "ZIP"},
                                      {Field::contestStateTextField, "State"},
                                      {Field::contestCountyTextField, "County"},
                                      {Field::contestCountryTextField, "Country"},
                                      {Field::contestDXCCNameTextField, "DXCC"},
                                      {Field::contestDXCCNumericTextField, "DXCC #"},
                                      {Field::contestCqTextField, "CQ"},
                                      {Field::contestItuTextField, "ITU"},
                                      {Field::contestGridTextField, "Grid"},
                                      {Field::contestIotaTextField, "IOTA"},
                                      {Field::contestSotaTextField, "SOTA"},
                                      {Field::contestSkccTextField, "SKCC"},
                                      {Field::contestTenTenTextField, "10-10"},
                                      {Field::contestNotesTextField, "Notes"}},
                                     8));
    layout->addStretch(1);
    auto *options = new QWidget;
    auto *boxes = new QVBoxLayout(options);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(0);
    boxes->addWidget(makeCheckBox(QStringLiteral("Auto-increment sent number"), int(Switch::autoIncrementSTXButton)));
    boxes->addWidget(makeCheckBox(QStringLiteral("Leading zeros"), int(Switch::leadingZerosButton)));
    boxes->addWidget(
        makeCheckBox(QStringLiteral("Auto-increment sent exchange"), int(Switch::autoIncrementSTX_STRINGButton)));
    auto *mapExchange = new QComboBox;
    mapExchange->setObjectName(QStringLiteral("mapExchangePopup"));
    mapExchange->addItems(LookupController::mapExchangeTitles());
    mapExchange->setToolTip(QStringLiteral("Copy the received exchange into this field"));
    // Connected after the items are in: adding the first one moves the index from -1 to 0, which
    // would otherwise reach the controller as a choice.
    connect(mapExchange, &QComboBox::currentIndexChanged, m_controller, &LookupController::setMapExchangeIndex);
    boxes->addWidget(mapExchange);
    m_tabOptions->addWidget(options);
    // Follows the same rule as the DX mode field, but the controller has a separate entry point
    // for the contest mode.
    connect(lineEdit(Field::contestModeTextField), &QLineEdit::editingFinished, m_controller, [this] {
        QLineEdit *mode = lineEdit(Field::contestModeTextField);
        if (!mode->isModified())
            return;
        mode->setModified(false);
        m_controller->userChangedModeLabelContest();
    });
    return page;
}

// The fields run down the columns, so the Tab key walks each column (the
// contact, the name and address, the entity and references, the rest) and
// the grid stays low enough for a laptop screen.
QWidget *EntryPanelView::buildFieldGrid(std::initializer_list<std::pair<EntryField, const char *>> fields, int rows)
{
    // The rows argument must be greater than zero, since it divides the index. The grid has no
    // parent yet; the page's layout gives it one.
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(1);
    int index = 0;
    for (const auto &[field, title] : fields) {
        auto *label = new QLabel(QString::fromUtf8(title), grid);
        // makeEdit enters the edit in m_edits, while the label is entered here in m_titles under
        // the same number, which lets applyContestFieldsVisibility hide the pair.
        QLineEdit *edit = makeEdit(field);
        label->setBuddy(edit);
        m_titles[size_t(field)] = label;
        // Each field takes two grid columns, label and edit. With 9 rows, index 20 lands in row 20
        // % 9 = 2 and column (20 / 9) * 2 = 4, so its label is in column 4 and its edit in column
        // 5.
        const int row = index % rows;
        const int column = (index / rows) * 2;
        layout->addWidget(label, row, column);
        layout->addWidget(edit, row, column + 1);
        ++index;
    }
    return grid;
}

// Creates and wires the edit of one field, starting with the text the controller already holds. It
// is meant to run once per field: a second call would replace the entry in m_edits and leave the
// first edit out of reach of later updates.
QLineEdit *EntryPanelView::makeEdit(EntryField field)
{
    auto *edit = new QLineEdit(m_controller->text(field));
    edit->setObjectName(entryFieldName(field));
    m_edits[size_t(field)] = edit;
    // textEdited fires for the operator's input and not for setText, so the rewriting below does
    // not call this handler again. The begin call is made at every keystroke, ahead of the change.
    connect(edit, &QLineEdit::textEdited, m_controller, [this, field, edit](const QString &text) {
        m_controller->controlTextDidBeginEditing(field);
        const QString shown = m_controller->controlTextDidChange(field, text);
        if (shown != text) {
            // Rewritten in place: the cursor stays where the operator typed.
            const int cursor = edit->cursorPosition();
            // setText puts the cursor at the end, so its place is saved first and then limited to
            // the new length: if three characters with the cursor at 3 are shortened to two, it
            // ends up at 2.
            edit->setText(shown);
            edit->setCursorPosition(std::min(cursor, int(shown.size())));
        }
    });
    // Return, or leaving the field: the controller learns which key ended the edit.
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::editingFinished, m_controller, [this, field, edit] {
        // Return leaves the focus in the edit, so having focus here means Return. Otherwise the
        // focus has just left, and eventFilter has already stored the direction, because a filter
        // sees FocusOut before the line edit handles it and emits editingFinished.
        const int movement = edit->hasFocus() ? LookupController::returnMovement : m_focusOutMovement;
        // Used up once, so that a Tab from an earlier field is not taken for the way a later edit
        // ended.
        m_focusOutMovement = LookupController::otherMovement;
        m_controller->controlTextDidEndEditing(field, movement);
    });
    // These two are filled by the controller, not typed. Read-only edits still receive mouse
    // events, which the click on the spotter field depends on.
    if (field == Field::bearingDisplayTextField || field == Field::dxdeButton)
        edit->setReadOnly(true);
    fitToLongestValue(field);
    return edit;
}

// The number is an EntryPanelSettings::Switch passed as an int and cast back here; it must be a
// valid one. The settings key also serves as the object name. The state is set before the
// connection is made, so building the box writes nothing back.
QCheckBox *EntryPanelView::makeCheckBox(const QString &title, int which)
{
    auto *box = new QCheckBox(title);
    const auto setting = Switch(which);
    box->setObjectName(EntryPanelSettings::key(setting));
    box->setChecked(m_settings->isOn(setting));
    // For the leading-zeros box only the controller is told, and the switch is not written here;
    // the other boxes store their switch directly.
    connect(box, &QCheckBox::toggled, this, [this, setting](bool on) {
        // The sent number follows the leading-zeros box at once.
        if (setting == Switch::leadingZerosButton)
            m_controller->leadingZerosChanged(on);
        else
            m_settings->setOn(setting, on);
    });
    return box;
}

// Installed on each line edit by makeEdit. It only observes: a release of any mouse button on the
// spotter field starts the look-up, and a loss of focus is noted for the editingFinished handler.
bool EntryPanelView::eventFilter(QObject *watched, QEvent *event)
{
    // The spotter field works as the DX-de button: a click looks its call up.
    if (event->type() == QEvent::MouseButtonRelease && watched == lineEdit(Field::dxdeButton))
        m_controller->dxdeButtonPressed();
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Tab gives tabMovement and Shift+Tab backtabMovement; a mouse click, a switch of window
        // or a setFocus from code gives otherMovement.
        m_focusOutMovement = reason == Qt::TabFocusReason       ? LookupController::tabMovement
                           : reason == Qt::BacktabFocusReason ? LookupController::backtabMovement
                                                              : LookupController::otherMovement;
    }
    // The base class returns false, so the edit still handles the event. Returning true for
    // FocusOut would swallow it, and editingFinished would not follow.
    return QWidget::eventFilter(watched, event);
}

// Tab 0 means the DX call, any other number the contest call. It moves the focus only and does not
// bring the tab to the front.
void EntryPanelView::focusCallSign(int tab)
{
    QLineEdit *field = lineEdit(tab == 0 ? Field::callSignTextField : Field::contestCallSignTextField);
    if (field->focusPolicy() == Qt::NoFocus) {
        debugLog(tab == 0 ? QStringLiteral("focusOnCallSign:callSignTextField:acceptsFirstResponder:failed")
                          : QStringLiteral("focusOnCallSign:contestCallSignTextField:acceptsFirstResponder:failed"));
        return;
    }
    // With this reason the line edit does not select its text, as it would after Tab. The field
    // being left sees the same reason and so ends its edit with otherMovement.
    field->setFocus(Qt::OtherFocusReason);
}

// Places the widget after the reverse-beam button and any widgets added before it, so several
// calls keep their order. The layout makes the panel its parent.
void EntryPanelView::addCommandWidget(QWidget *widget)
{
    // Before the stretch that keeps the log buttons at the right.
    int at = m_commandRow->indexOf(m_reverseBeamButton) + 1;
    // Stops at the stretch, whose item has no widget. The five buttons take places 0 to 4, so the
    // first added widget goes to 5, in front of the stretch, and the next to 6.
    while (at < m_commandRow->count() && m_commandRow->itemAt(at)->widget())
        ++at;
    m_commandRow->insertWidget(at, widget);
}

