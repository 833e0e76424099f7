#pragma once

#include "integration/wsjtx/WsjtIntakeHost.h"

#include <memory>

class AppController;
class WsjtDecoder;
class WsjtIntake;

// The delegate's answers to the WSJT-X listener's spots and contacts: spots
// go to the cluster controller's entry for spots from other programs,
// contacts to the delegate's intake of contacts logged elsewhere. Owns the
// listener's receiver. Answers on the listener's queues.
class AppWsjtIntake : public WsjtIntakeHost
{
public:
    AppWsjtIntake(AppController &app, WsjtDecoder &decoder);
    ~AppWsjtIntake() override;

    WsjtIntake &intake() const { return *m_intake; }

    void processExternalClusterSpot(const QVariantMap &spot) override;
    bool validDXCCCallSign(const QString &call) override;
    QString stationCallSign() override;
    QString stationGridSquare() override;
    QString dataCachePath() override;
    std::optional<Entity> getDXCCidFromPrefix(const QString &call) override;
    QString frequencyToBand(double megahertz) override;
    bool logWSJTQSO(const QSORecord &qso) override;
    bool importWSJTADIFRecord(const QString &adif) override;

private:
    bool refusedByQuit(const char *operation, const QString &what) const;

    AppController &m_app;
    std::unique_ptr<WsjtIntake> m_intake;
};
