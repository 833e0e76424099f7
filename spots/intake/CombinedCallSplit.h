#pragma once

#include "reference/dxcc.h"

#include <QString>

class DXSpotObject;
class WholeCallResolver;

// Splits a combined call ("EA8/DL1ABC/P", "FR5AB/G", "K1ABC/3") into the
// spot's base call and prefix call and names its entity. The entity always
// comes from the one whole-call resolution; the rules here decide only what
// the spot records of the split: whether the station counts as portable,
// whether the part after the call was a country suffix or call-area digit
// (then the prefix call is emptied, and a digit kept as numeric_suffix), and
// which zones it takes over under the zone-suggestion switches.
class CombinedCallSplit
{
public:
    // The record used, or none. An empty call leaves the spot untouched.
    // Touches only the given spot; any thread.
    static DxccPtr splitCallAndGetDXCC(DXSpotObject &spot, const QString &call, WholeCallResolver &resolver);
    // The record splitCallAndGetDXCC gives for the call, without a spot to
    // fill: the whole-call resolution's, or none for a call whose parts all
    // carry no entity. Asks the resolver nothing else. Any thread.
    static DxccPtr entityOfCall(const QString &call, WholeCallResolver &resolver);

private:
    static void takeOver(DXSpotObject &spot, const dxcc &record, const WholeCallResolver &resolver);
};
