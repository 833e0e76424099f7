/*
 * Connects the UDP listener to the two parts that act on its messages: decodes and DX call changes
 * go to the spot maker, logged contacts to the contact handler. Each handler passes the decoder's
 * current settings along with the message, so the parts below need no link to the decoder's
 * settings. The call-to-grid cache lives in the spot maker, but its file is loaded and saved from
 * here.
 */
#include "integration/wsjtx/WsjtIntake.h"

#include "integration/wsjtx/WsjtDecoder.h"
#include "integration/wsjtx/WsjtIntakeHost.h"

#include <QDir>

WsjtIntake::WsjtIntake(WsjtDecoder &decoder, WsjtIntakeHost &host)
    : m_decoder(decoder)
    , m_host(host)
    , m_spots(host, decoder.spotQueue())
    , m_contacts(host)
{
    m_spots.startSampling();
    // Comes last: from here on messages may arrive on the listener's queue, and they need both
    // members built.
    decoder.setMessageSink(this);
}

WsjtIntake::~WsjtIntake()
{
    // Parses in flight (and the cache save of a stop) reach into this object.
    m_decoder.queue()->drain(std::chrono::seconds(30));
    m_decoder.setMessageSink(nullptr);
}

QString WsjtIntake::cachePath() const
{
    const QString folder = m_host.dataCachePath();
    // An empty path given to QDir means the working directory, so without this check the cache
    // file would be named there.
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QLatin1String(WsjtCallGridCache::fileName));
}

WsjtSpots::Switches WsjtIntake::switches() const
{
    WsjtSpots::Switches switches;
    switches.debug = m_decoder.debug();
    switches.spotDialFreq = m_decoder.wsjtSpotDialFreq();
    switches.deGrid = m_decoder.deGrid();
    return switches;
}

void WsjtIntake::decode(const WsjtInstanceState &instance, const WsjtDecode &decode, const QByteArray &datagram)
{
    m_spots.decode(instance, decode, datagram, switches());
}

void WsjtIntake::dxCallChanged(const WsjtInstanceState &instance, const WsjtStatus &status)
{
    m_spots.dxCallChanged(instance, status, switches());
}

void WsjtIntake::qsoLogged(const QString &id, const QByteArray &data)
{
    m_contacts.messageQSOLogged(id, data, m_decoder.wsjtLogAdif(), m_decoder.debug());
}

void WsjtIntake::loggedAdif(const QString &id, const QByteArray &data)
{
    m_contacts.messageLoggedADIF(id, data, m_decoder.wsjtLogAdif(), m_decoder.debug());
}

void WsjtIntake::js8CallMessage(const QString &adifRecord) { m_contacts.js8CallMessage(adifRecord, m_decoder.debug()); }

void WsjtIntake::closed() { m_spots.closed(); }

void WsjtIntake::listeningStarted() { m_spots.cache().decodeCalls(cachePath()); }

void WsjtIntake::listeningStopped() { m_spots.cache().encodeCalls(cachePath(), m_decoder.debug()); }

void WsjtIntake::maintainCalls()
{
    WsjtCallGridCache &cache = m_spots.cache();
    cache.logHitRate(m_decoder.debug());
    // Cut before saving, so the file receives the reduced cache.
    cache.pruneCalls();
    cache.encodeCalls(cachePath(), m_decoder.debug());
}
