/*
 * Shows UTC, with local time above it if wanted, in a small panel that stays on top. Each
 * clockTick() composes the text under m_timeMutex, then updates the label, and the font and
 * weekday title when minute or day has changed. Changes of font or format only reset m_lastMinute,
 * so they show at the next tick. m_hidingByProgram and m_quitting tell a close by hand from other
 * ways the panel disappears, as only the former clears the stored visibility. shutDown() saves the
 * frame that the constructor restores.
 */
#include "clock/UTC_WindowController.h"

#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "clock/ClockSettings.h"

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kDefaultFont = QStringLiteral("Helvetica");
constexpr double kStartFontSize = 48;
} // namespace

// Passes resizing and closing on to the controller. The reference stays valid because the
// controller deletes the panel in its own destructor.
class UTC_WindowController::Panel : public QWidget
{
public:
    explicit Panel(UTC_WindowController &owner)
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
        , m_owner(owner)
    {
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_owner.panelResized();
    }
    void closeEvent(QCloseEvent *event) override
    {
        QWidget::closeEvent(event);
        m_owner.panelClosedByHand();
    }

private:
    UTC_WindowController &m_owner;
};

UTC_WindowController::UTC_WindowController(ClockSettings &settings, bool visible, const QString &fontName,
                                           bool includeSeconds, bool includeLocal, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_fontName(fontName.isEmpty() ? kDefaultFont : fontName)
    , m_fontSize(kStartFontSize)
    , m_includeSeconds(includeSeconds)
    , m_includeLocal(includeLocal)
{
    auto *panel = new Panel(*this);
    m_panel = panel;
    panel->setObjectName(QStringLiteral("utc_panel"));
    panel->setWindowTitle(QStringLiteral("UTC"));
    // An open clock must not keep the application running once its last ordinary window has
    // closed.
    panel->setAttribute(Qt::WA_QuitOnClose, false);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(palette);
    m_utcTextField = new QLabel(panel);
    m_utcTextField->setObjectName(QStringLiteral("utc_text_field"));
    m_utcTextField->setAlignment(Qt::AlignCenter);
    m_utcTextField->setMinimumSize(40, 20);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_utcTextField);
    panel->resize(260, 110);
    // Applied after the default size, so a saved frame wins and 260 by 110 remains when none is
    // stored.
    const QByteArray frame = m_settings.utcPanelFrame.value();
    if (!frame.isEmpty())
        panel->restoreGeometry(frame);
    // Must come last: showing the panel ticks the clock at once, which needs the label and its
    // layout.
    if (visible)
        setVisibility(true);
}

UTC_WindowController::~UTC_WindowController()
{
    // Set before the delete so that events the dying panel still sends are ignored. The panel has
    // no Qt parent, so it has to be deleted here.
    m_quitting = true;
    delete m_panel.data();
}

QString UTC_WindowController::composeTimeString(const QDateTime &now, bool includeSeconds, bool includeLocal)
{
    // The C locale keeps the digits the same whatever the user's language is. At 14:05 UTC in a
    // zone two hours ahead, the result with local time is "16:05", a line break, then "14:05".
    const QLocale posix(QLocale::C);
    const QString format = includeSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    const QString utc = posix.toString(now.toTimeZone(QTimeZone::utc()), format);
    if (!includeLocal)
        return utc;
    return QStringLiteral("%1\n%2").arg(posix.toString(now.toLocalTime(), format), utc);
}

void UTC_WindowController::clockTick()
{
    // The second that is about to begin: the heart beat fires a little
    // before or after the full second.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Half a second turns the cut-off of the fraction into rounding: a tick at 11:59:59.700 shows
    // 12:00:00, and so does one at 12:00:00.200.
    clockTick(now.addMSecs(500));
}

void UTC_WindowController::clockTick(const QDateTime &now)
{
    if (!visibility())
        return;
    const QDateTime utc = now.toTimeZone(QTimeZone::utc());
    {
        // The block ends the lock early, because adjustFontForWindowSize() and timeString() below
        // take the same mutex.
        std::lock_guard lock(m_timeMutex);
        m_timeString = composeTimeString(utc, m_includeSeconds, m_includeLocal);
    }
    const int minute = utc.time().minute();
    // Measuring the font on every tick is avoided; once a minute is enough unless a reset to -1,
    // which no minute equals, forces it.
    if (minute != m_lastMinute) {
        m_lastMinute = minute;
        adjustFontForWindowSize();
    }
    const QString text = timeString();
    if (!text.isEmpty())
        m_utcTextField->setText(text);
    // Qt counts Monday as 1 and Sunday as 7; the remainder makes Sunday 0, and dayName() below
    // needs the 7 back. The day is the UTC one, which can differ from the local day.
    const int weekdayIndex = utc.date().dayOfWeek() % 7; // 0 Sunday ... 6 Saturday
    if (weekdayIndex != m_lastWeekdayIndex) {
        m_lastWeekdayIndex = weekdayIndex;
        m_panel->setWindowTitle(QLocale().dayName(weekdayIndex == 0 ? 7 : weekdayIndex));
    }
}

QString UTC_WindowController::timeString() const
{
    std::lock_guard lock(m_timeMutex);
    return m_timeString;
}

// The figures fill at most 90 % of the field's width and all of its height.
void UTC_WindowController::adjustFontForWindowSize()
{
    const QString text = timeString();
    if (!m_panel || text.isEmpty())
        return;
    // clockFontChanged() stores the name as given, so an empty one is replaced here.
    const QString family = m_fontName.isEmpty() ? kDefaultFont : m_fontName;
    const double width = m_utcTextField->contentsRect().width();
    const double height = m_utcTextField->contentsRect().height();
    // Only a trial size for measuring; the real one is scaled from it below.
    double size = std::min(width * 0.5, height * 0.5);
    if (size <= 0)
        return;
    QFont font(family);
    font.setPointSizeF(size);
    const QSizeF measured = QFontMetricsF(font).size(0, text);
    if (measured.width() <= 0 || measured.height() <= 0)
        return;
    // Text grows about in proportion to the point size, so the tighter ratio decides. In a 200 by
    // 80 field the trial size is 40; if the text measures 120 by 50, the ratios are 1.5 and 1.6,
    // giving 60 points.
    size *= std::min(width / measured.width() * 0.9, height / measured.height());
    if (size <= 0)
        return;
    m_fontSize = size;
    font.setPointSizeF(size);
    m_utcTextField->setFont(font);
}

bool UTC_WindowController::visibility() const
{
    return m_panel && m_panel->isVisible();
}

void UTC_WindowController::setVisibility(bool visible)
{
    if (!m_panel)
        return;
    // Both are reset so that the tick after showing refits the font and sets the title even within
    // the same minute and day.
    m_lastMinute = -1;
    m_lastWeekdayIndex = -1;
    if (visible) {
        m_panel->show();
        m_panel->raise();
        // Has to follow show(), since clockTick() returns early while the panel is hidden.
        clockTick();
    } else {
        m_hidingByProgram = true; // hidden by the program, not closed by hand
        m_panel->hide();
        m_hidingByProgram = false;
    }
    emit visibilityChanged(visible);
}

void UTC_WindowController::includeSecondsChanged(bool includeSeconds)
{
    // Seconds change the width of the text, so the next tick must also refit the font.
    m_includeSeconds = includeSeconds;
    m_lastMinute = -1;
}

void UTC_WindowController::includeLocalChanged(bool includeLocal)
{
    m_includeLocal = includeLocal;
    m_lastMinute = -1;
}

void UTC_WindowController::clockFontChanged(const QString &fontName)
{
    m_fontName = fontName;
    m_lastMinute = -1;
}

void UTC_WindowController::panelResized()
{
    // Resizes before the panel is visible need no work: showing it triggers a tick that fits the
    // font.
    if (!visibility() || m_quitting)
        return;
    adjustFontForWindowSize();
    const QString text = timeString();
    if (!text.isEmpty())
        m_utcTextField->setText(text);
}

void UTC_WindowController::panelClosedByHand()
{
    if (m_quitting || m_hidingByProgram)
        return;
    m_settings.utcPanelVisible.set(false);
    emit visibilityChanged(false);
}

void UTC_WindowController::shutDown()
{
    debugLog(QStringLiteral("UTC_WindowController:shutDown"));
    m_quitting = true;
    // On the main thread at once, before the quit closes the windows.
    auto saveFrame = [panel = m_panel, this] {
        // The captured guarded pointer becomes null when the destructor deletes the panel. A
        // queued call that runs after that stops at this test and does not touch the controller's
        // members. A hidden panel leaves the stored frame as it was.
        if (panel && panel->isVisible())
            m_settings.utcPanelFrame.set(panel->saveGeometry());
    };
    if (DispatchQueue::isMainThread())
        saveFrame();
    else
        DispatchQueue::main()->async(saveFrame);
}
