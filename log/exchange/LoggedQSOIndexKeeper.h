#pragma once

#include "records/QSOList.h"

#include <QtGlobal>
#include <memory>
#include <mutex>

class LoggedQSOIndex;

// Keeps the duplicate review's index of the log from one import to the next.
// Building the index walks the whole log, so a log filled from several files
// in a row was walked once per file; kept, each import only files the
// additions of the import before it (they are filed when the index is taken
// again, so a single import pays nothing for it). A kept index is good while
// the log's contents generation is the one it was kept at: any other change
// to the contacts (an edit, a deletion, another job's addition, another log)
// moves that number and the next import builds the index afresh. Any thread
// may use it.
class LoggedQSOIndexKeeper
{
public:
    LoggedQSOIndexKeeper();
    ~LoggedQSOIndexKeeper();
    LoggedQSOIndexKeeper(const LoggedQSOIndexKeeper &) = delete;
    LoggedQSOIndexKeeper &operator=(const LoggedQSOIndexKeeper &) = delete;

    // The index kept at this contents generation, with the additions kept
    // beside it filed, else none. The keeper holds nothing afterwards.
    std::unique_ptr<LoggedQSOIndex> take(quint64 contentsGeneration);
    // The index and the contacts added to the log since it was had (in the
    // order added), which made the log's contents generation this one.
    void keep(std::unique_ptr<LoggedQSOIndex> index, QSOList unfiled, quint64 contentsGeneration);
    // Lets the index go (the log closed): it holds every logged contact.
    void drop();

private:
    std::mutex m_mutex;
    std::unique_ptr<LoggedQSOIndex> m_index;
    QSOList m_unfiled;
    quint64 m_contentsGeneration = 0;
};
