#pragma once

#include <QtGlobal>

// The targets of the radio keyer's events (Cwx). Each is held weakly and
// called on the radio's queue.

// A character was keyed: the number the radio reports with "sent".
class CWXCharSentEventHandler
{
public:
    virtual ~CWXCharSentEventHandler() = default;
    virtual void charSent(qint32 index) = 0;
};

// Characters were erased: the two numbers the radio reports with "erase".
class CWXEraseSentEventHandler
{
public:
    virtual ~CWXEraseSentEventHandler() = default;
    virtual void eraseSent(qint32 start, qint32 stop) = 0;
};

// A macro send was queued: the two numbers of the radio's reply, the second first.
class CWXMessageEventHandler
{
public:
    virtual ~CWXMessageEventHandler() = default;
    virtual void messageQueued(qint32 sequence, qint64 bufferIndex) = 0;
};
