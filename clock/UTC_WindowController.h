#pragma once

#include "clock/UtcClockControl.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <mutex>

class QLabel;

class ClockSettings;

// The floating UTC clock: a small panel with the UTC time in large figures,
// optionally with seconds and with the local time above it, titled with the
// UTC weekday. It has no timer: the heart beat calls clockTick every second
// while the panel is visible. Closing the panel by hand switches the clock
// off for the next start (the clock setting "utc_panel_visible"); the panel's
// frame is kept in the clock setting "vellumar_utc_panel_frame". Main thread,
// apart from shutDown.
class UTC_WindowController : public QObject, public UtcClockControl
{
    Q_OBJECT

public:
    UTC_WindowController(ClockSettings &settings, bool visible, const QString &fontName, bool includeSeconds,
                         bool includeLocal, QObject *parent = nullptr);
    ~UTC_WindowController() override;

    void clockTick();
    // The tick at a given moment (tests).
    void clockTick(const QDateTime &now);
    // "HH:mm" or "HH:mm:ss" in UTC; with the local time, that and a line
    // break before it.
    static QString composeTimeString(const QDateTime &now, bool includeSeconds, bool includeLocal);

    bool visibility() const;
    void setVisibility(bool visible);
    void includeSecondsChanged(bool includeSeconds);
    void includeLocalChanged(bool includeLocal);
    void clockFontChanged(const QString &fontName);
    // At quit: saves the visible panel's frame.
    void shutDown() override;
    // UtcClockControl: the heart beat's questions.
    bool visible() const override { return visibility(); }
    void tick() override { clockTick(); }

    QWidget *utcPanel() const { return m_panel; }
    QString timeString() const;
    QString fontName() const { return m_fontName; }
    double fontSize() const { return m_fontSize; }

signals:
    // The panel was shown or closed by hand.
    void visibilityChanged(bool visible);

private:
    class Panel;
    void adjustFontForWindowSize();
    void panelResized();
    void panelClosedByHand();

    ClockSettings &m_settings;
    QPointer<QWidget> m_panel;
    QLabel *m_utcTextField = nullptr;
    mutable std::mutex m_timeMutex;
    QString m_timeString;
    QString m_fontName;
    double m_fontSize = 48;
    bool m_includeSeconds = false;
    bool m_includeLocal = false;
    int m_lastMinute = -1;
    int m_lastWeekdayIndex = -1;
    // Set at once by shutDown (from any thread), so a close at quit that
    // comes before the frame is saved is not taken for a close by hand.
    std::atomic_bool m_quitting{false};
    bool m_hidingByProgram = false;
};
