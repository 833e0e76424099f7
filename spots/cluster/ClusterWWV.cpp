/*
 * Requests the propagation forecast from the node, filters it out of the incoming lines and feeds
 * a panel that may come and go. A request only sends the command; the answer arrives later through
 * parseWWVForecastLine, where a header opens the forecast and stamps the refresh time that
 * wwvTimer compares. Accepted lines go out by signal and into m_shownText, from which setPanel
 * fills a new panel. Session functions may be left empty, so each is tested before it is called.
 */
#include "spots/cluster/ClusterWWV.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "spots/cluster/ClusterSettings.h"
#include "spots/cluster/WWVPanel.h"

#include <QTimeZone>
#include <algorithm>

namespace {

// A time before any forecast, so the first hourly check asks at once.
QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

} // namespace

ClusterWWV::ClusterWWV(ClusterSettings &settings, Session session, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_session(std::move(session))
    , m_wwvRefreshTime(distantPast())
{
}

ClusterWWV::~ClusterWWV() = default;

void ClusterWWV::setPanel(WWVPanel *panel)
{
    m_panel = panel;
    if (!panel)
        return;
    connect(this, &ClusterWWV::textAppended, panel, &WWVPanel::appendLine);
    connect(this, &ClusterWWV::textCleared, panel, &WWVPanel::clearText);
    connect(panel, &WWVPanel::closing, this, &ClusterWWV::windowWillClose);
    // Lines that came before this panel was set are replayed, so it shows the same text as one
    // present since the connection opened.
    for (const QString &line : std::as_const(m_shownText))
        panel->appendLine(line);
}

void ClusterWWV::openWWV()
{
    setWWVVisibility(true);
    if (m_panel) {
        m_panel->raise();
        m_panel->activateWindow();
    }
    m_settings.wwvPanelVisible.set(true);
}

void ClusterWWV::refreshWWV()
{
    if (!m_session.loggedIn || !m_session.loggedIn()) {
        if (m_session.beep)
            m_session.beep();
        return;
    }
    // A refresh from the timer also brings a closed panel back, and openWWV then records it as
    // open in the settings.
    if (!wwvVisibility())
        openWWV();
    debugLog(QStringLiteral("refreshWWV:Requesting WWV Update"));
    if (m_session.showStatus)
        m_session.showStatus(QStringLiteral("Requesting WWV Update"));
    if (m_session.send)
        m_session.send(QString::fromLatin1(wwvCommand));
}

void ClusterWWV::wwvTimer()
{
    // Strictly more than 3600 s since the last stamped header: at 3600 nothing is due, at 3601 it
    // is.
    const bool due = m_wwvRefreshTime.secsTo(Clock::nowUtc()) > repeatSeconds;
    if (m_session.shuttingDown && m_session.shuttingDown())
        return;
    if (!m_session.streamsExist || !m_session.streamsExist() || !m_session.loggedIn || !m_session.loggedIn())
        return;
    if (m_settings.wwvRepeat.value() && due)
        refreshWWV();
}

bool ClusterWWV::validForecastHeader(const QString &line)
{
    static const QStringList sets[] = {
        {QStringLiteral("Date"), QStringLiteral("Hour"), QStringLiteral("SFI"), QStringLiteral("Forecast")},
        {QStringLiteral("Fecha"), QStringLiteral("Hora"), QStringLiteral("SFI"), QStringLiteral("Previsión")},
        {QStringLiteral("Date"), QStringLiteral("Heure"), QStringLiteral("SFI"), QStringLiteral("Prévision")},
        {QStringLiteral("Data"), QStringLiteral("Ora"), QStringLiteral("SFI"), QStringLiteral("Previsione")},
    };
    for (const QStringList &words : sets) {
        // All four words of one language must occur, in any order and in exact case; a mix of two
        // languages does not count.
        const bool all = std::all_of(words.cbegin(), words.cend(),
                                     [&line](const QString &word) { return line.contains(word, Qt::CaseSensitive); });
        if (all)
            return true;
    }
    return false;
}

bool ClusterWWV::validForecastLine(const QString &line)
{
    return line.contains(QLatin1Char('<')) && line.contains(QLatin1Char('>')) && line.contains(QLatin1String("->"));
}

void ClusterWWV::parseWWVForecastLine(const QString &line)
{
    if (line.startsWith(QLatin1String("WWV:"))) {
        appendWWVText(line);
        return;
    }
    if (!m_wwvReceivingForecast) {
        if (!validForecastHeader(line))
            return;
        // Stamped when the header arrives, not when the command is sent, so an unanswered request
        // stays due.
        m_wwvRefreshTime = Clock::nowUtc();
        m_wwvReceivingForecast = true;
        appendWWVText(line);
        return;
    }
    // Other lines are skipped without ending the forecast; it ends with clearWWVForecast or a new
    // connection.
    if (validForecastHeader(line) || validForecastLine(line))
        appendWWVText(line);
}

void ClusterWWV::appendWWVText(const QString &text)
{
    // A node's line may carry control bytes; the panel shows text only.
    QString shown = text;
    shown.remove(QChar(0));
    const QString withBreak = QLatin1Char('\n') + shown;
    if (withBreak.isEmpty())
        return;
    m_shownText.append(shown);
    emit textAppended(shown);
}

void ClusterWWV::setWWVVisibility(bool shown)
{
    if (m_panel)
        m_panel->setVisible(shown);
}

bool ClusterWWV::wwvVisibility() const { return m_panel && m_panel->isVisible(); }

void ClusterWWV::windowWillClose()
{
    // A close while the program quits leaves the setting alone, so loadPrefs can open the panel
    // again at the next start.
    if (m_session.shuttingDown && m_session.shuttingDown())
        return;
    m_settings.wwvPanelVisible.set(false);
}

void ClusterWWV::loadPrefs()
{
    if (m_settings.wwvPanelVisible.value())
        openWWV();
}

void ClusterWWV::connectionOpening()
{
    m_wwvReceivingForecast = false;
    m_shownText.clear();
    emit textCleared();
}

void ClusterWWV::sessionLoggedIn()
{
    // Makes the check ten seconds later due even when the previous connection brought a forecast
    // five minutes ago.
    m_wwvRefreshTime = distantPast();
    if (!m_session.after)
        return;
    QPointer<ClusterWWV> self(this);
    m_session.after(loginCheckMSecs, [self] {
        if (self)
            self->wwvTimer();
    });
}
