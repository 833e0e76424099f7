#pragma once

#include "log/store/LogIndexSets.h"

#include <bitset>
#include <vector>

// Builds the index sets of a whole log with the work of each distinct text
// done once. A loaded log holds its repeated values (calls, grid squares,
// states) as one shared text each, so records with equal values hold the
// very same characters: the builder keys its memory on where a text's
// characters are, a pointer compare, instead of hashing the text into every
// set for every record. The sets come out as LogIndexSets::indexSetQSO
// makes them record by record, each value inserted at the same record, so
// even their order of iteration is the same.
class LogIndexSetsBuilder
{
public:
    LogIndexSetsBuilder(qsizetype contacts, qint64 nowMSecs);

    void add(const QSOObject &qso);
    LogIndexSets finish();

private:
    // What has been done for one text, found by the place of its characters.
    struct Seen
    {
        const QChar *characters = nullptr;
        qsizetype length = 0;
        int entry = -1;
    };
    struct CallEntry
    {
        QString call; // upper case
        qsizetype laterContacts = 0; // base call counts still to add
        bool confirmedIndexed = false;
    };
    struct StateEntry
    {
        QString key; // upper case
        bool stateIndexed = false;
        bool stateConfirmedIndexed = false;
        bool provinceIndexed = false;
        bool provinceConfirmedIndexed = false;
    };
    // The entry number kept for the text, for the caller to fill in: -1
    // when the text is met for the first time (it is remembered from now on).
    int &entryOf(std::vector<Seen> &table, qsizetype &used, const QString &text);
    static void growTable(std::vector<Seen> &table);

    void addCall(const QString &call, bool confirmed);
    void addGrid(const QString &grid);
    void addState(const QString &state, int dxccId, bool confirmed);
    void addDxcc(int dxccId, bool confirmed);

    LogIndexSets m_sets;
    qint64 m_now;
    std::vector<Seen> m_callTable;
    std::vector<Seen> m_gridTable;
    std::vector<Seen> m_stateTable;
    qsizetype m_callsUsed = 0;
    qsizetype m_gridsUsed = 0;
    qsizetype m_statesUsed = 0;
    std::vector<CallEntry> m_calls;
    std::vector<StateEntry> m_states;
    // Entity numbers are small: the ones already indexed, as bits.
    static constexpr int knownDxccLimit = 1024;
    std::bitset<knownDxccLimit> m_dxccIndexed;
    std::bitset<knownDxccLimit> m_dxccConfirmedIndexed;
};
