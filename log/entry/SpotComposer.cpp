/*
 * Builds the cluster's "dx" line from a kept call, receive and transmit frequency and comment, and
 * sends it on request. A composition with a tag first refreshes the kept values through
 * takeSelectedQSO or takePanelStation; one without a tag reuses them, and both rebuild the line at
 * the same place. Results go out as signals, and the operator's typing comes back through
 * spotCommentTextDidChange and spotLineEdited. Each rebuild replaces the whole line, so a hand
 * edit of the line is lost when the comment is edited afterwards.
 */
#include "log/entry/SpotComposer.h"

#include "core/QBMegahertzFormatter.h"
#include "core/UserAlert.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupControllerHost.h"
#include "log/entry/LookupControllerResources.h"
#include "log/entry/SpotPostingHost.h"
#include "records/QSOObject.h"
#include "platform/DebugLog.h"

namespace {

// One decimal of a kilohertz: 14025.26 becomes 14025.3.
QString kilohertzText(double kilohertz) { return QString::asprintf("%0.1f", kilohertz); }

// One Unicode category covers CR, LF, TAB, ESC and DEL alike.
bool isControl(QChar c) { return c.category() == QChar::Other_Control; }

} // namespace

SpotComposer::SpotComposer(LookupController &panel, SpotPostingHost &host, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
    , m_host(host)
{
}

void SpotComposer::refuse(const QString &message, const QString &informativeText)
{
    if (LookupControllerHost *host = m_panel.host())
        host->beep();
    UserAlertPresenter::present(UserAlert::warning(message, informativeText, QStringLiteral("composeSpot")));
}

void SpotComposer::composeSpot(std::optional<int> senderTag)
{
    // Each comment keystroke passes here too, so a login lost while the window is open alerts at
    // the next edit and leaves the line as it was.
    if (!m_host.loggedInToCluster()) {
        refuse(QStringLiteral("No DXCluster"), QStringLiteral("Can't spot, Not logged in to DXCluster"));
        return;
    }
    if (senderTag) {
        // A failed take returns before the comment changes and before the window is asked for.
        if (!(*senderTag == selectedQSOTag ? takeSelectedQSO() : takePanelStation()))
            return;
        // Receiving on 14025 and sending on 14030 gives "QSX 14030.0"; equal frequencies empty the
        // comment, so the previous spot's remark is not carried over.
        setComment(m_rxKilohertz != m_txKilohertz ? QStringLiteral("QSX ") + kilohertzText(m_txKilohertz) : QString());
        emit spotWindowRequested();
    }
    m_spotLine = QStringLiteral("dx %1 %2").arg(kilohertzText(m_rxKilohertz), m_spottedCall);
    if (!m_comment.isEmpty())
        m_spotLine += QLatin1Char(' ') + m_comment;
    emit spotLineChanged(m_spotLine);
}

// The contact's own logged frequencies, not the radio's.
bool SpotComposer::takeSelectedQSO()
{
    const QSORecord qso = m_host.returnFirstSelectedQSO();
    if (!qso) {
        refuse(QStringLiteral("No QSO selected"), QStringLiteral("Can't spot, No QSO selected"));
        return false;
    }
    // The record holds megahertz and the cluster line needs kilohertz, hence the factor: 14.025
    // becomes 14025.
    m_spottedCall = qso->call();
    m_rxKilohertz = qso->rx_frequency() * 1000.0;
    m_txKilohertz = qso->tx_frequency() * 1000.0;
    return true;
}

bool SpotComposer::takePanelStation()
{
    const QString call = m_panel.activeCallSign();
    if (call.isEmpty()) {
        refuse(QStringLiteral("No Active Call Sign"), QStringLiteral("Can't spot, No active call sign"));
        return false;
    }
    // Stands in when the panel has no resources, so the typed frequency can still be read.
    static const QBMegahertzFormatter plain;
    const QBMegahertzFormatter &formatter = m_panel.hasResources() ? m_panel.resources().megahertzFormatter() : plain;
    m_spottedCall = call;
    m_rxKilohertz = formatter.doubleValueForString(m_panel.text(EntryField::megahertzTextField)) * 1000.0;
    m_txKilohertz = m_rxKilohertz + m_host.getSplitKhz();
    return true;
}

void SpotComposer::setComment(const QString &comment)
{
    m_comment = comment;
    emit commentChanged(m_comment);
}

void SpotComposer::spotComentTextEntered()
{
    composeSpot(std::nullopt);
}

QString SpotComposer::spotCommentTextDidChange(const QString &text)
{
    QString shown = text;
    bool beep = false;
    // Characters are replaced one for one, so the length and the cursor position stay valid.
    for (QChar &c : shown) {
        if (isControl(c)) {
            c = QLatin1Char(' ');
            beep = true;
        }
    }
    // The beep sounds at exactly 27 characters too.
    if (shown.size() >= maxCommentLength) {
        shown.truncate(maxCommentLength);
        beep = true;
    }
    if (beep && m_panel.host())
        m_panel.host()->beep();
    // Stored without commentChanged: the corrected text goes back to the caller as the return
    // value.
    m_comment = shown;
    composeSpot(std::nullopt);
    return shown;
}

QString SpotComposer::singleCommandLine(const QString &line)
{
    QString single = line;
    for (QChar &c : single)
        if (isControl(c))
            c = QLatin1Char(' ');
    return single.trimmed();
}

void SpotComposer::spotSendButtonPressed()
{
    const QString line = singleCommandLine(m_spotLine);
    if (line.isEmpty())
        return;
    // Compared with the trimmed line, so blanks at the ends alone are not logged.
    if (line != m_spotLine.trimmed())
        debugLog(QStringLiteral("spotSendButtonPressed: control characters in the spot line sent as blanks"));
    m_host.sendClusterSpot(line);
    emit spotWindowClosed();
}

void SpotComposer::spotCancelButtonPressed()
{
    emit spotWindowClosed();
}
