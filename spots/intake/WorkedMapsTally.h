#pragma once

#include "records/QSOList.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <algorithm>
#include <array>
#include <functional>

struct SpotWorkedStatus;

// What the log says about every stored spot, worked out in one pass over the
// log instead of one scan of the spots per contact. The spots' keys are
// copied first (under the spot lock, by the caller), so the tally never reads
// a spot another thread may be writing; the answers are then written back in
// one go. A status ends at 2 when any matching contact is confirmed, else at 1
// when any matched, whatever the order of the log.
class WorkedMapsTally
{
public:
    // The keys of one spot, upper-cased where the log's keys are.
    struct SpotKeys
    {
        QString call;
        qint32 dxcc_id = 0;
        QString grid4;
        QString sota, pota, wwff;
        QString state;    // entities 6, 110 and 291 only
        QString province; // entity 1 only
        QString continent;
        QString mode;
        quint32 mode_type = 0;
        quint32 band_numeric = 0;

        static SpotKeys of(const SpotWorkedStatus &spot, const QString &sota, const QString &pota,
                           const QString &wwff);
    };

    // The answers for one spot; applyTo replaces what the spot held.
    struct Answers
    {
        QDateTime worked;
        quint32 callStatus = 0, dxccStatus = 0, dxccModeStatus = 0, dxccBandStatus = 0, gridStatus = 0;
        quint32 sotaStatus = 0, potaStatus = 0, wwffStatus = 0, stateStatus = 0, continentStatus = 0;
        quint32 bandWorkedMap = 0, bandConfirmedMap = 0, dxccWorkedMap = 0, dxccConfirmedMap = 0;

        void applyTo(SpotWorkedStatus &spot) const;
    };

    // Worked and confirmed contacts per continent, in the order of continentCodes.
    struct ContinentCounts
    {
        std::array<int, 7> worked{};
        std::array<int, 7> confirmed{};
    };
    static const std::array<QString, 7> &continentCodes();

    struct Options
    {
        bool fuzzyModes = true;
        std::function<QString(qint32)> continentForDXCC;
        std::function<bool()> shuttingDown;
    };

    WorkedMapsTally(const QList<SpotKeys> &spots, Options options);

    // Counts the log in its order; false when the program started shutting
    // down on the way (the tally is then incomplete).
    bool countLog(const QSOList &log);
    Answers answersFor(const SpotKeys &spot) const;
    const ContinentCounts &continentCounts() const { return m_continentCounts; }

private:
    // 0 none, 1 worked, 2 confirmed.
    struct Mark
    {
        quint32 status = 0;
        void add(bool confirmed) { status = confirmed ? 2u : std::max(status, 1u); }
    };
    struct BandMark
    {
        Mark mark;
        quint32 worked = 0;
        quint32 confirmed = 0;
        QDateTime first;
        void add(bool isConfirmed, quint32 bit)
        {
            mark.add(isConfirmed);
            worked |= bit;
            if (isConfirmed)
                confirmed |= bit;
        }
    };
    struct Wanted
    {
        QSet<QString> calls, grids, sotas, potas, wwffs, states, provinces;
        QSet<qint32> entities;
    };

    void countContact(const QSOObject &qso);
    void countEntity(const QSOObject &qso, bool confirmed, quint32 bit, int bandNumber);
    void countContinent(qint32 dxcc, bool confirmed);
    static void markIfWanted(QHash<QString, Mark> &marks, const QSet<QString> &wanted, const QString &key,
                             bool confirmed);
    static quint32 statusOf(const QHash<QString, Mark> &marks, const QString &key);

    Options m_options;
    Wanted m_wanted;
    QHash<qint32, QString> m_continentOfEntity;
    QHash<QString, BandMark> m_calls;
    QHash<qint32, BandMark> m_entities;
    QHash<QPair<qint32, quint32>, Mark> m_entityModeClasses;
    QHash<QPair<qint32, QString>, Mark> m_entityModes;
    QHash<QPair<qint32, quint32>, Mark> m_entityBands;
    QHash<QString, Mark> m_grids, m_sotas, m_potas, m_wwffs, m_states, m_provinces, m_continents;
    ContinentCounts m_continentCounts;
};
