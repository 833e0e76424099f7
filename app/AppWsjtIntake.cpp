#include "app/AppWsjtIntake.h"

#include "platform/DebugLog.h"

#include "app/AppController.h"
#include "app/ControllerSet.h"
#include "integration/wsjtx/WsjtIntake.h"
#include "reference/dxcc.h"
#include "spots/cluster/NullClusterControl.h"

AppWsjtIntake::AppWsjtIntake(AppController &app, WsjtDecoder &decoder)
    : m_app(app)
    , m_intake(std::make_unique<WsjtIntake>(decoder, *this))
{
}

AppWsjtIntake::~AppWsjtIntake()
{
    // Its queues still call this host while they drain.
    m_intake.reset();
}

void AppWsjtIntake::processExternalClusterSpot(const QVariantMap &spot)
{
    orNull<NullClusterControl>(m_app.controllers().cluster).processExternalClusterSpot(spot);
}

bool AppWsjtIntake::validDXCCCallSign(const QString &call) { return m_app.validDXCCCallSign(call); }
QString AppWsjtIntake::stationCallSign() { return m_app.stationCallSign(); }
QString AppWsjtIntake::stationGridSquare() { return m_app.stationGridSquare(); }
QString AppWsjtIntake::dataCachePath() { return m_app.dataCachePath(); }

std::optional<WsjtIntakeHost::Entity> AppWsjtIntake::getDXCCidFromPrefix(const QString &call)
{
    const DxccPtr entity = m_app.getDXCCidFromPrefix(call, QString(), true);
    if (!entity)
        return std::nullopt;
    return Entity{entity->dxcc_numeric, entity->dxccEntity};
}

QString AppWsjtIntake::frequencyToBand(double megahertz) { return m_app.frequencyToBand(megahertz); }
// From the quit request on the log is about to close: a contact still on the
// listener's queue is refused at once, and said so, instead of holding the
// log (and the quit) while a flood is worked through.
bool AppWsjtIntake::refusedByQuit(const char *operation, const QString &what) const
{
    if (!m_app.shuttingDown())
        return false;
    debugLog(QStringLiteral("AppController:%1:%2 not logged, quitting").arg(QLatin1String(operation), what));
    return true;
}

bool AppWsjtIntake::logWSJTQSO(const QSORecord &qso)
{
    if (qso && refusedByQuit("logWSJTQSO", qso->call()))
        return false;
    return m_app.logWSJTQSO(qso);
}

bool AppWsjtIntake::importWSJTADIFRecord(const QString &adif)
{
    if (refusedByQuit("importWSJTADIFRecord", QStringLiteral("the ADIF record")))
        return false;
    return m_app.importWSJTADIFRecord(adif);
}
