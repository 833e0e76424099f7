#pragma once

#include "lookup/LookupDispatcher.h"
#include "lookup/LookupEntryPoints.h"
#include "lookup/LookupResults.h"

// The lookup subsystem as the program holds it: the dispatcher with its
// clients and caches, the results shared with the spot intake, and the
// entry points. Made once on the main thread, after the entry panel woke.
class CallbookLookups
{
public:
    CallbookLookups(LookupHost &host, const LookupDispatcher::Resources &resources)
        : m_dispatcher(host, resources)
        , m_results(host, m_dispatcher)
        , m_entryPoints(host, m_dispatcher, m_results)
    {
    }

    LookupDispatcher &dispatcher() { return m_dispatcher; }
    LookupResults &results() { return m_results; }
    LookupEntryPoints &entryPoints() { return m_entryPoints; }

private:
    LookupDispatcher m_dispatcher;
    LookupResults m_results;
    LookupEntryPoints m_entryPoints;
};
