#pragma once

#include "platform/KeyedArchive.h"

#include <memory>

class DXSpotObject;
class QCborStreamReader;

// Reads the spots of a saved list straight from the stream, without
// building a value of each. It takes a spot only when it holds what a saved
// list's spots hold, fields of plain values and dates, read exactly as
// DXSpotObject::initWithCoder reads the decoded value; for any other element
// it answers false and the caller reads that element as a value. Texts that
// repeat from spot to spot share one buffer.
class DXSpotStreamReader
{
public:
    explicit DXSpotStreamReader(const KeyedArchiveLimits &limits = KeyedArchiveLimits());
    ~DXSpotStreamReader();
    DXSpotStreamReader(const DXSpotStreamReader &) = delete;
    DXSpotStreamReader &operator=(const DXSpotStreamReader &) = delete;

    // Reads the element the reader stands on into spot, a new spot. False,
    // the reader past the element (or in error when the bytes are damaged),
    // when the element is one to read as a value; spot is then partly filled.
    bool read(QCborStreamReader &reader, DXSpotObject &spot);

    // The repeated texts, shared from spot to spot.
    class SharedTexts;

private:
    KeyedArchiveLimits m_limits;
    std::unique_ptr<SharedTexts> m_texts;
};
