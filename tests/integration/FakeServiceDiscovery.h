#pragma once

#include "platform/ServiceDiscovery.h"

#include <QList>
#include <QObject>
#include <QTimer>

// A discovery without a daemon: records what is published and browsed and
// answers a publish from the event loop, as the real one does, with success
// (the name asked for, or "Shack PC" when none) or with a failure.
class FakeServiceDiscovery : public QObject, public ServiceDiscovery
{
public:
    struct Publication
    {
        QString domain;
        QString type;
        QString name;
        quint16 port = 0;
    };

    bool publishSucceeds = true;
    QList<Publication> publications;
    bool publishing = false;
    bool browsing = false;
    QString browsedType;

    bool publish(const QString &domain, const QString &type, const QString &name, quint16 port) override
    {
        publications.append({domain, type, name, port});
        publishing = true;
        const int generation = ++m_generation;
        QTimer::singleShot(0, this, [this, generation, name] {
            if (generation != m_generation || !publishing || !listener())
                return;
            if (publishSucceeds) {
                listener()->servicePublished(name.isEmpty() ? QStringLiteral("Shack PC") : name);
            } else {
                publishing = false;
                listener()->servicePublishFailed(-65537, QStringLiteral("no daemon"));
            }
        });
        return true;
    }
    void stopPublishing() override
    {
        publishing = false;
        ++m_generation;
    }
    void browse(const QString &type, const QString &) override
    {
        browsing = true;
        browsedType = type;
    }
    void stopBrowsing() override { browsing = false; }
    void resolve(const DiscoveredService &) override {}
    void stopResolving() override {}

private:
    int m_generation = 0;
};
