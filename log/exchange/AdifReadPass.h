#pragma once

#include "log/store/QSOTextInterner.h"

#include <QByteArrayView>
#include <QString>

#include <array>

class RecordArena;

// What one reading pass over ADIF text (a file import, a confirmation file, a
// logbook download) learns across its records: the program that made the
// text and the highest online-logbook record id seen. Each pass owns one and
// hands it back to its caller when done, so passes that run at the same time
// on different queues never mix what they found.
//
// Also keeps one shared text for each short value that repeats from record
// to record. Used on one thread at a time.
class AdifReadPass
{
public:
    AdifReadPass() = default;
    AdifReadPass(const AdifReadPass &) = delete;
    AdifReadPass &operator=(const AdifReadPass &) = delete;

    // PROGRAMID of the text, or "QRZLogbook" for QRZ Logbook records; empty
    // until a record names its creator.
    QString adifCreator() const { return m_adifCreator; }
    void setAdifCreator(const QString &creator) { m_adifCreator = creator; }
    // Only ever raised.
    qint64 adifLastLogid() const { return m_adifLastLogid; }
    void raiseAdifLastLogid(qint64 logid);

    // The one text of the pass for a short plain-ASCII field value (UTF-8),
    // which records hold by pointer; null for any other value, which is read
    // as a text of its own. The pass keeps a reference until it ends: a
    // record that keeps the text takes its own.
    const QSOSharedText *sharedText(QByteArrayView utf8);

    // Where the records of the pass take their texts' memory: a long read
    // gives its own arena, borrowed for the pass; null: the heap.
    RecordArena *arena() const { return m_arena; }
    void setArena(RecordArena *arena) { m_arena = arena; }

private:
    // A value of up to seven ASCII bytes packed into one word with its
    // length, and its shared text. Reports, modes and bands are nearly all
    // that short: a small table of the latest ones, looked at before the
    // interner, finds them with one comparison.
    struct ShortText
    {
        quint64 key = 0;
        const QSOSharedText *text = nullptr;
    };
    static constexpr int shortTextSlots = 256;
    static constexpr qsizetype maxShortTextLength = 7;

    const QSOSharedText *internedText(QByteArrayView ascii);

    QString m_adifCreator;
    qint64 m_adifLastLogid = 0;
    RecordArena *m_arena = nullptr;
    QSOTextInterner m_interner;
    std::array<ShortText, shortTextSlots> m_shortTexts;
};
