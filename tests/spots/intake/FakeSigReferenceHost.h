/*
 * Answers the parser's reference lookups from hash tables that a test fills, on top of the
 * one-band plan it inherits. Notifications go the other way: they are stored as "title: text"
 * under a mutex and read back as a copy. The tables and folders have no lock, so fill them before
 * another thread starts asking.
 */
#pragma once

#include "tests/spots/intake/FakeClusterParserHost.h"
#include "tests/support/TestEnvironment.h"

#include <QHash>
#include <QStringList>
#include <mutex>

// The parser host with small reference lists: islands by reference, summits
// and parks by code, the folders "sig_prefixes.dat" is looked for in, and the
// notifications it was asked to show. The shipped folder defaults to the
// source tree's data_files, so the built-in table has its country codes.
class FakeSigReferenceHost : public FakeClusterParserHost
{
public:
    std::optional<QString> getIota(const QString &reference) const override
    {
        // An unknown reference gives nullopt, while a known island with an empty name still gives
        // a value; value() alone would make the two look alike.
        return islands.contains(reference) ? std::optional<QString>(islands.value(reference)) : std::nullopt;
    }
    // QHash::value gives a default-constructed, null pointer for an unknown code, and the park
    // lookup below does the same.
    SummitPtr getSummit(const QString &reference) const override { return summits.value(reference); }
    ParkPtr getPark(const QString &reference) const override { return parks.value(reference); }
    bool includeSigNames() const override { return sigNames; }
    QString dataPath() const override { return dataFolder; }
    QString shippedDataFilesPath() const override { return shippedFolder; }
    void showNotificationWithTitle(const QString &title, const QString &text) const override
    {
        std::lock_guard lock(m_mutex);
        m_notifications.append(title + QStringLiteral(": ") + text);
    }
    QStringList notifications() const
    {
        std::lock_guard lock(m_mutex);
        return m_notifications;
    }

    // Only builds the record. The test inserts it into summits itself, and the key used there, not
    // summitCode, is what getSummit looks up.
    static SummitPtr summit(const QString &code, const QString &name, const QString &latitude,
                            const QString &longitude, const QString &grid)
    {
        auto summit = std::make_shared<Summit>();
        summit->summitCode = code;
        summit->summitName = name;
        summit->latitude = latitude;
        summit->longitude = longitude;
        summit->grid = grid;
        return summit;
    }
    static ParkPtr park(const QString &reference, const QString &name, const QString &location,
                        const QString &latitude, const QString &longitude, const QString &grid)
    {
        auto park = std::make_shared<Park>();
        park->reference = reference;
        park->name = name;
        park->locationDesc = location;
        park->latitude = latitude;
        park->longitude = longitude;
        park->grid = grid;
        return park;
    }

    QHash<QString, QString> islands;
    QHash<QString, SummitPtr> summits;
    QHash<QString, ParkPtr> parks;
    bool sigNames = true;
    QString dataFolder;
    QString shippedFolder = TestEnvironment::sourceDir() + QStringLiteral("/data_files");

private:
    // Mutable, as is the list, because the interface makes showing a notification a const call.
    mutable std::mutex m_mutex;
    mutable QStringList m_notifications;
};
