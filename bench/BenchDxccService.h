#pragma once

// The program's DXCC service as the benchmarks use it: the real controller
// over the prefix list shipped in data_files/ (no copy in the data folder, so
// the shipped one is read), loaded once per process and shared by every case.
// A bench of a user-facing figure resolves calls through it, not through a
// table of a few entities, so that it pays what the program pays: the call
// cache, the exceptions, the whole-call rules and the list's thousands of
// prefixes.

#include "platform/DebugLog.h"
#include "reference/QBDXCCController.h"
#include "reference/ReferenceDataHost.h"

#include <QTemporaryDir>

#include <memory>

class BenchReferenceHost : public ReferenceDataHost
{
public:
    QString dataPath() const override { return m_folder.path() + QStringLiteral("/data"); }
    QString shippedDataFilesPath() const override { return QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files"); }
    QString dataCachePath() const override { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

// The service with its prefix list loaded; never destroyed (its loader
// queues outlive the cases that share it).
inline QBDXCCController &benchDxccService()
{
    static QBDXCCController *service = [] {
        DebugLog::setEchoToStandardError(false);
        auto *host = new BenchReferenceHost;
        auto *controller = new QBDXCCController(host);
        controller->loadDxccs();
        controller->queue(QBDXCCController::LoaderQueue::Dxcc)->drain();
        if (!controller->dxccSnapshot() || controller->dxccSnapshot()->prefixCount() == 0)
            qFatal("the shipped DXCC list did not load");
        return controller;
    }();
    return *service;
}
