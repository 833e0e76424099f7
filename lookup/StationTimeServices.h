#pragma once

#include "platform/DispatchQueue.h"

class GeoCoder;
class LookupCounters;
class URLSession;

// The entry panel's parts the station-time lookups run on: the lookup queue
// every request starts on, the short-time-out session, the counters the
// statistics show, and the reverse geocoder.
struct StationTimeServices
{
    DispatchQueuePtr lookupQueue;
    URLSession *session = nullptr;
    LookupCounters *counters = nullptr;
    GeoCoder *geoCoder = nullptr;
};
