#pragma once

#include "log/store/QSOTextInterner.h"

#include <QByteArrayView>
#include <QString>

#include <array>

// What one reading pass over ADIF text (a file import, a confirmation file, a
// logbook download) learns across its records: the program that made the
// text and the highest online-logbook record id seen. Each pass owns one and
// hands it back to its caller when done, so passes that run at the same time
// on different queues never mix what they found.
//
// Also shares the buffers of the short values that repeat from record to
// record. Used on one thread at a time.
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

    // The text of a field value (UTF-8), sharing one buffer among equal short
    // values of the pass.
    QString text(QByteArrayView utf8);

private:
    // A value of up to seven ASCII bytes packed into one word with its
    // length, and its shared text. Reports, modes and bands are nearly all
    // that short: a small table of the latest ones, looked at before the
    // interner, finds them with one comparison.
    struct ShortText
    {
        quint64 key = 0;
        QString text;
    };
    static constexpr int shortTextSlots = 256;
    static constexpr qsizetype maxShortTextLength = 7;

    QString sharedText(QByteArrayView utf8);

    QString m_adifCreator;
    qint64 m_adifLastLogid = 0;
    QSOTextInterner m_interner;
    std::array<ShortText, shortTextSlots> m_shortTexts;
};
