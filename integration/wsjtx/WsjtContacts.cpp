/*
 * Takes contacts from QSO Logged, Logged ADIF and JS8Call messages and hands them to the host's
 * log. The first two pass a size check, the log-ADIF switch, decoding, a comparison with the last
 * contact admitted from the same kind of message, and then the rate limit. A JS8Call record
 * arrives as ready text and passes only an emptiness test and the limit. The limit is shared by
 * all three, while each of the first two keeps its own memory of the last contact.
 */
#include "integration/wsjtx/WsjtContacts.h"

#include "core/GridSquare.h"
#include "core/LenientNumber.h"
#include "core/SystemQueries.h"
#include "integration/wsjtx/WsjtIntakeHost.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "records/QSOObject.h"

namespace {

void logWithDump(const QString &line, const QByteArray &bytes)
{
    debugLog(line);
    SystemQueries::logBinary(bytes);
}

QString doneOrFailed(bool done) { return done ? QStringLiteral("done") : QStringLiteral("failed"); }

} // namespace

WsjtContacts::WsjtContacts(WsjtIntakeHost &host)
    : m_host(host)
{
}

double WsjtContacts::power(const QString &text) { return LenientNumber::leadingDouble(text.toLatin1()); }

QString WsjtContacts::adifText(const QByteArray &data)
{
    // The first four bytes are the string's length field; they are stepped over and not consulted,
    // so the text is whatever follows. Data of four bytes or fewer gives an empty text, which
    // messageLoggedADIF() drops.
    const QByteArray bytes = data.mid(4);
    for (const char byte : bytes) {
        // Without the cast, a platform with signed char would see bytes above 0x7F as negative and
        // let them through.
        if (uchar(byte) > 0x7F)
            return QString();
    }
    return QString::fromLatin1(bytes);
}

QSORecord WsjtContacts::qsoFromLogged(const WsjtQsoLogged &logged)
{
    auto qso = makeQSORecord(QSOObject());
    qso->setCall(logged.dxCall);
    qso->setMy_grid(logged.myGrid);
    // The operator's call, when sent, takes precedence over the station's call.
    qso->setMy_call(logged.operatorCall.isEmpty() ? logged.myCall : logged.operatorCall);
    // For a prefix the host cannot place, the country fields stay as the new record has them.
    if (const std::optional<WsjtIntakeHost::Entity> entity = m_host.getDXCCidFromPrefix(logged.dxCall)) {
        qso->setDxcc_id(entity->dxccId);
        qso->setDxcc_country(entity->country);
    }
    qso->setQso_start(logged.timeOn);
    qso->setQso_done(logged.timeOff);
    if (!logged.dxGrid.isEmpty()) {
        qso->setGrid(logged.dxGrid);
        double longitude = 0.0;
        double latitude = 0.0;
        // Upper case is used only for the calculation; the record keeps the grid as sent. A grid
        // that cannot be converted is still stored, just without coordinates.
        if (Grid2LatLon(logged.dxGrid.toUpper(), &longitude, &latitude)) {
            qso->setLatitude(latitude);
            qso->setLongitude(longitude);
        }
    }
    // The message's transmit frequency serves both directions: 14074000 Hz becomes 14.074 MHz for
    // sending and receiving, and the band follows from it.
    const double megahertz = double(logged.txFrequencyHz) / 1000000.0;
    qso->setTx_frequency(megahertz);
    qso->setRx_frequency(megahertz);
    qso->setBand_tx(m_host.frequencyToBand(megahertz));
    qso->setBand_rx(m_host.frequencyToBand(megahertz));
    qso->setMode(logged.mode);
    // No power text leaves the field unset, which differs from a reported power of 0.
    if (!logged.txPower.isEmpty())
        qso->setPower(power(logged.txPower));
    qso->setRst_sent(logged.reportSent);
    qso->setRst_received(logged.reportReceived);
    qso->setStx(logged.exchangeSent);
    qso->setSrx(logged.exchangeReceived);
    qso->setComments(logged.comments);
    return qso;
}

bool WsjtContacts::admitContact(const QString &source)
{
    // One limiter counts all three message kinds together. Only the verdict that opens a flood is
    // logged, so the flood does not fill the log as well.
    const InputRateLimit::Verdict verdict = m_contactLimit.take(Clock::nowMSecsSinceEpoch());
    if (verdict == InputRateLimit::Verdict::RefusedFloodBegins)
        debugLog(QStringLiteral("wsjtMessage:%1:more than %2 contacts a second, not logged until the flood ends")
                     .arg(source)
                     .arg(contactsPerSecond));
    return verdict == InputRateLimit::Verdict::Taken;
}

void WsjtContacts::messageQSOLogged(const QString &id, const QByteArray &data, bool logAdif, bool debug)
{
    if (id.isEmpty()) {
        debugLog(QStringLiteral("wsjtMessage:messageQSOLogged:no msg_id"));
        return;
    }
    // Checked before the switch, so a message that is too short is dumped to the log even when the
    // ADIF copy is the one taken.
    if (data.size() < WsjtQsoLogged::minimumSize) {
        logWithDump(QStringLiteral("wsjtMessage:messageQSOLogged:[%1]:qso_logged: too short").arg(id), data);
        return;
    }
    if (logAdif) {
        if (debug)
            debugLog(QStringLiteral("wsjtMessage:messageLoggedADIF:wsjtLogAdifCheckbox is ON, don't log binary"));
        return;
    }
    QString problem;
    const std::optional<WsjtQsoLogged> logged = WsjtQsoLogged::read(data, &problem);
    if (!logged) {
        logWithDump(QStringLiteral("wsjtMessage:messageQSOLogged:[%1]:dropped, %2").arg(id, problem), data);
        return;
    }
    if (debug) {
        debugLog(QStringLiteral("wsjtMessage:messageQSOLogged:[%1]:dx_call:[%2] dx_grid:[%3] tx_frequency:[%4] mode:[%5] "
                                "sent:[%6] received:[%7] tx_power:[%8] comments:[%9] ")
                     .arg(id, logged->dxCall, logged->dxGrid)
                     .arg(logged->txFrequencyHz)
                     .arg(logged->mode, logged->reportSent, logged->reportReceived, logged->txPower, logged->comments)
                 + QStringLiteral("name:[%1] my_call:[%2] my_grid:[%3] op_call:[%4] exchange_sent:[%5] exchange_rx:[%6] "
                                  "propagation_mode:[%7]")
                       .arg(logged->name, logged->myCall, logged->myGrid, logged->operatorCall, logged->exchangeSent,
                            logged->exchangeReceived, logged->propagationMode));
    }
    const QSORecord qso = qsoFromLogged(*logged);
    // Only the last admitted contact is compared: after A and B, a second A counts as new.
    if (m_lastQSOLogged && m_lastQSOLogged->duplicateQSO(qso.get())) {
        if (debug)
            debugLog(QStringLiteral("wsjtMessage:messageQSOLogged:[%1]:Duplicate kWSJT_MSG_QSO_LOGGED Message: %2.")
                         .arg(id, qso->call()));
        return;
    }
    // Comes after the repeat test, so repeats do not use up the allowance. A contact refused here
    // is not remembered and can still be logged if it is sent again later.
    if (!admitContact(QStringLiteral("messageQSOLogged:[%1]").arg(id)))
        return;
    // Remembered before the host answers, so a repeat is dropped whether or not the log took the
    // first one.
    m_lastQSOLogged = qso;
    const bool done = m_host.logWSJTQSO(qso);
    debugLog(QStringLiteral("wsjtMessage:messageQSOLogged:[%1]:logWSJTQSO %2").arg(id, doneOrFailed(done)));
}

void WsjtContacts::messageLoggedADIF(const QString &id, const QByteArray &data, bool logAdif, bool debug)
{
    if (data.size() < WsjtLoggedAdif::minimumSize) {
        logWithDump(QStringLiteral("wsjtMessage:messageLoggedADIF: too short"), data);
        return;
    }
    // The mirror image of the test in messageQSOLogged(): with the same switch value exactly one
    // of the two messages of a contact gets past it.
    if (!logAdif) {
        if (debug)
            debugLog(QStringLiteral("wsjtMessage:messageLoggedADIF:wsjtLogAdifCheckbox is OFF, don't log ADIF"));
        return;
    }
    const QString adif = adifText(data);
    // Covers both a message without text and one that adifText() emptied because of a non-ASCII
    // byte.
    if (adif.isEmpty()) {
        debugLog(QStringLiteral("wsjtMessage:messageLoggedADIF:msg_id:[%1] null adif").arg(id));
        return;
    }
    if (!m_lastADIFStringLogged.isEmpty() && m_lastADIFStringLogged.compare(adif, Qt::CaseInsensitive) == 0) {
        if (debug)
            debugLog(QStringLiteral("wsjtMessage:messageLoggedADIF:[%1]: Duplicate kWSJT_MSG_LOGGED_ADIF Message").arg(id));
        return;
    }
    if (!admitContact(QStringLiteral("messageLoggedADIF:msg_id:[%1]").arg(id)))
        return;
    // Set only for admitted text, so a record refused by the limit is not mistaken for a repeat
    // when it comes again.
    m_lastADIFStringLogged = adif;
    if (debug)
        debugLog(QStringLiteral("wsjtMessage:messageLoggedADIF:msg_id:[%1] adif:[%2]").arg(id, adif));
    const bool imported = m_host.importWSJTADIFRecord(adif);
    debugLog(QStringLiteral("wsjtMessage:messageLoggedADIF:msg_id:[%1] importWSJTADIFRecord %2").arg(id, doneOrFailed(imported)));
}

void WsjtContacts::js8CallMessage(const QString &adifRecord, bool debug)
{
    if (adifRecord.isEmpty())
        return;
    // ADIF ends a record with this tag, so it is added to turn the JS8Call fields into a complete
    // record for the import.
    const QString adif = adifRecord + QStringLiteral(" <eor>");
    if (debug)
        debugLog(QStringLiteral("wsjtMessage:js8CallMessage:message_type:[%1] adif_string:[%2]")
                     .arg(QLatin1String(Js8CallMessage::loggedQsoType), adif));
    // Draws on the same allowance as the WSJT-X messages: 15 of those in a second leave room for 5
    // records here.
    if (!admitContact(QStringLiteral("js8CallMessage")))
        return;
    m_host.importWSJTADIFRecord(adif);
}
