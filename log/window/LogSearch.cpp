/*
 * Runs a log search from the criteria to the shown table and keeps an index that speeds up later
 * ones. findCallInLog takes a snapshot, picks the passing contacts, sorts them and hands them to
 * the log store under its busy mark. Beside this, one snapshot with its call and band indexes is
 * built on a helper thread and marked with the log's generation; it is used only while that
 * generation is current. The helper just returns its result through m_building, and
 * takeBuiltIndex, run by the calling side, moves it into m_kept.
 */
#include "log/window/LogSearch.h"

#include "log/store/LogIndexSets.h"
#include "log/store/QSODataSource.h"

#include <algorithm>
#include <iterator>
#include <thread>
#include <vector>

namespace {

// Below this many contacts one thread tests them all.
constexpr qsizetype contactsPerThread = 25000;
constexpr int maxSearchThreads = 4;

} // namespace

// The contacts of the snapshot that pass, in the snapshot's order. A big log
// is cut into consecutive parts tested side by side, each with a copy of the
// filter of its own; the contacts are only read, as every snapshot reader
// reads them.
QSOList LogSearch::matchingContacts(const LogSearchFilter &filter, const QSOList &snapshot,
                                    const std::vector<qint32> *positions, std::vector<qint32> *passedPositions)
{
    // With positions given, only those contacts are tested, and the parts below divide that list
    // instead of the whole snapshot.
    const qsizetype total = positions ? qsizetype(positions->size()) : snapshot.size();
    // hardware_concurrency may return 0 when the number is unknown; at least 1 keeps the upper
    // bound of the clamp from falling below its lower one.
    const int hardware = int(std::max(1u, std::thread::hardware_concurrency()));
    // Whole multiples decide: 49,999 contacts stay on one thread, 60,000 give two parts, and
    // 100,000 or more give four if the hardware has as many.
    const int parts = int(std::clamp<qsizetype>(total / contactsPerThread, 1, std::min(hardware, maxSearchThreads)));
    std::vector<QSOList> results(parts);
    std::vector<std::vector<qint32>> passedParts(passedPositions ? parts : 0);
    const auto testPart = [&snapshot, &results, &passedParts, &filter, positions, total, parts](int part) {
        const LogSearchFilter own(filter);
        // Multiplying before dividing leaves no gap or overlap: 10 contacts in 3 parts give 0 to
        // 3, 3 to 6 and 6 to 10, each end excluded.
        const qsizetype begin = total * part / parts;
        const qsizetype end = total * (part + 1) / parts;
        // Each part writes only to its own list, so the threads need no lock.
        QSOList &passed = results[part];
        for (qsizetype index = begin; index < end; ++index) {
            const qsizetype position = positions ? qsizetype((*positions)[size_t(index)]) : index;
            const QSORecord &qso = snapshot.at(position);
            if (!own.matches(*qso))
                continue;
            passed.append(qso);
            if (!passedParts.empty())
                passedParts[size_t(part)].push_back(qint32(position));
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(parts - 1);
    for (int part = 1; part < parts; ++part)
        helpers.emplace_back(testPart, part);
    // The calling thread tests the first part itself, so only parts - 1 helpers are started.
    testPart(0);
    for (std::thread &helper : helpers)
        helper.join();
    // Joined in part order, which restores the snapshot's order whichever thread finished first.
    QSOList found = std::move(results[0]);
    for (int part = 1; part < parts; ++part)
        found.append(results[part]);
    if (passedPositions) {
        passedPositions->clear();
        for (const std::vector<qint32> &passed : passedParts)
            passedPositions->insert(passedPositions->end(), passed.begin(), passed.end());
    }
    return found;
}

// Static, so it can run on the helper thread without touching the object. Both indexes are built
// before the log is moved into the result, since they read it.
LogSearch::KeptSnapshot LogSearch::keep(quint64 generation, QSOList log)
{
    LogFieldIndex calls(log, QSOObject::TextField::call);
    LogFieldIndex bands(log, QSOObject::TextField::band_rx);
    return KeptSnapshot{generation, std::move(log), std::move(calls), std::move(bands)};
}

// Needs m_kept set and a filter that tests the call text or the band text; for any other filter
// the empty result would wrongly read as no match.
std::vector<qint32> LogSearch::indexedCandidates(const LogSearchFilter &filter) const
{
    std::vector<qint32> byCall;
    std::vector<qint32> byBand;
    if (filter.testsCallTextOnly())
        byCall = m_kept->calls.positionsWhere([&filter](const QString &call) { return filter.callTextPasses(call); });
    if (!filter.testsBandText())
        return byCall;
    byBand = m_kept->bands.positionsWhere([&filter](const QString &band) { return filter.bandTextPasses(band); });
    if (!filter.testsCallTextOnly())
        return byBand;
    std::vector<qint32> both;
    // Works only because positionsWhere returns ascending lists: 1, 4, 7 and 4, 5, 7 leave 4, 7.
    std::set_intersection(byCall.begin(), byCall.end(), byBand.begin(), byBand.end(), std::back_inserter(both));
    return both;
}

std::optional<QSOList> LogSearch::fullLogSnapshot(bool keepForIndex, bool *lockHeld)
{
    *lockHeld = false;
    takeBuiltIndex(false);
    // Read before the copy: a change made meanwhile leaves the copy marked
    // older than it is, so it is only indexed again once too often.
    const quint64 generation = m_log.logGeneration();
    // The unchanged log is served from the kept copy without asking the log store for a new one.
    if (m_kept && m_kept->generation == generation)
        return m_kept->log;
    m_kept.reset();
    std::optional<QSOList> snapshot = m_log.tryGetFullLogSnapShot(lockHeld);
    // One build at a time. The search that starts it does not wait and tests the contacts
    // directly; a later search can use the index.
    if (snapshot && keepForIndex && !m_building.valid())
        m_building = std::async(std::launch::async, [generation, log = *snapshot] { return keep(generation, log); });
    return snapshot;
}

void LogSearch::takeBuiltIndex(bool wait)
{
    if (!m_building.valid())
        return;
    // A wait of zero seconds only asks whether the build is done, so a search is not held up by
    // it.
    if (!wait && m_building.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    // get also empties the future, which lets the next build start.
    KeptSnapshot built = m_building.get();
    // A build made from a log that has changed since is thrown away, as is an empty one, which is
    // also how the helper reports that it got no snapshot.
    if (!built.log.isEmpty() && built.generation == m_log.logGeneration())
        m_kept = std::move(built);
}

void LogSearch::forgetKeptSnapshot()
{
    m_kept.reset();
    // One still being built is dropped once it is done: its generation is past.
    takeBuiltIndex(false);
    // Needed a second time: if the log's generation has not moved, the call above may just have
    // installed a finished build.
    m_kept.reset();
}

// Blocks until a running build is done and takes it in; returns at once when none is running.
void LogSearch::finishCallIndex()
{
    takeBuiltIndex(true);
}

void LogSearch::prepareCallIndex()
{
    takeBuiltIndex(false);
    // Nothing is started while a build is running or its result is not yet taken, or while the log
    // is closed or busy.
    if (m_building.valid() || !m_log.dataBaseOpen() || m_log.dataBaseBusy())
        return;
    if (m_kept && m_kept->generation == m_log.logGeneration())
        return;
    // The helper copies the log itself, without waiting for its lock: when
    // another thread holds it, nothing is kept and the next search indexes.
    m_building = std::async(std::launch::async, [&log = m_log] {
        const quint64 generation = log.logGeneration();
        bool lockHeld = false;
        std::optional<QSOList> snapshot = log.tryGetFullLogSnapShot(&lockHeld);
        if (!snapshot)
            return KeptSnapshot{};
        return keep(generation, std::move(*snapshot));
    });
}

LogSearch::LogSearch(QSODataSource &log)
    : m_log(log)
{
}

QString LogSearch::statusText(qsizetype count, qsizetype total, int calls, const QString &fileName)
{
    const QString text = calls == 1 ? QStringLiteral("%1 of %2 QSOs (%3 call) in %4")
                                    : QStringLiteral("%1 of %2 QSOs (%3 calls) in %4");
    // The file name is filled in last, so a "%1" within it is not replaced by a later arg.
    return text.arg(count).arg(total).arg(calls).arg(fileName);
}

LogSearch::Outcome LogSearch::findCallInLog(const LogSearchCriteria &criteria)
{
    Outcome outcome;
    if (!m_log.dataBaseOpen() || m_log.dataBaseBusy())
        return outcome;
    const LogSearchFilter filter(criteria);
    // A reversed range could match nothing, so the search stops with the reason and the table
    // keeps what it shows.
    if (filter.rangeReversed()) {
        outcome.kind = Outcome::Refused;
        outcome.statusText = filter.inputProblem();
        return outcome;
    }
    bool lockHeld = false;
    const bool byIndex = filter.testsCallTextOnly() || filter.testsBandText();
    const std::optional<QSOList> snapshot = fullLogSnapshot(byIndex, &lockHeld);
    if (!snapshot) {
        // Only a lock held elsewhere is worth another try; without that the outcome keeps its
        // initial kind.
        if (lockHeld)
            outcome.kind = Outcome::TryAgain;
        return outcome;
    }

    QSOList found;
    QSet<QString> calls;
    // A filter that passes everything skips the testing; found stays empty and the whole log is
    // shown by its own call below.
    if (!filter.passesEverything()) {
        // The index holds positions, not contacts, so it may be used only when the snapshot is the
        // very list it was built from.
        if (byIndex && m_kept && m_kept->log.constData() == snapshot->constData()) {
            const std::vector<qint32> candidates = indexedCandidates(filter);
            std::vector<qint32> passed;
            // The index has already settled the call or band text, so only the remaining
            // conditions are tested on the candidates.
            found = matchingContacts(filter.leftAfterIndex(), *snapshot, &candidates, &passed);
            calls = m_kept->calls.upperValuesAt(passed);
        } else {
            found = matchingContacts(filter, *snapshot);
            for (const QSORecord &qso : std::as_const(found))
                calls.insert(qso->call().toUpper());
        }
        // Matches come in snapshot order; the table expects the log's current sort order.
        m_log.recordOrder().sort(found);
    }

    // The busy mark covers the hand-over; a job that took it meanwhile wins.
    const LogBusyToken token = m_log.lockDatabase();
    if (!token)
        return outcome;
    const bool shown = filter.passesEverything() ? m_log.tryShowWholeLog() : m_log.tryShowFindArray(found);
    // Released before the result is looked at, so a refused hand-over does not leave the log
    // marked busy.
    m_log.unlockDatabase(token);
    if (!shown) {
        outcome.kind = Outcome::TryAgain;
        return outcome;
    }

    outcome.kind = Outcome::Shown;
    outcome.total = snapshot->size();
    if (filter.passesEverything()) {
        outcome.count = snapshot->size();
        // For the whole log the number of calls is read from the log's own sets instead of being
        // counted from the contacts.
        m_log.readIndexSets([&outcome](const LogIndexSets &sets) { outcome.calls = int(sets.callsInLogSet.size()); });
        // Emptied so that calls of an earlier search are not taken for the current filter.
        m_filteredCalls.clear();
    } else {
        outcome.count = found.size();
        outcome.calls = int(calls.size());
        m_filteredCalls = std::move(calls);
    }
    outcome.statusText = statusText(outcome.count, outcome.total, outcome.calls, m_log.getDBFileName());
    // A problem that did not stop the search is added to the status text, behind the counts.
    if (!filter.inputProblem().isEmpty())
        outcome.statusText += QStringLiteral(" - ") + filter.inputProblem();
    return outcome;
}
