#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// One field as the tokenizer finds it. Both views point into the record text
// (the tag into the tokenizer when it had to be upper-cased) and stay valid
// until the next call of AdifFieldTokenizer::next().
struct AdifField
{
    QByteArrayView tag;  // upper case
    QByteArrayView data; // UTF-8
};

// One field with its own copies of the texts, for callers that keep tokens.
struct AdifFieldToken
{
    QString tag;
    QString data;
};

// Walks the fields of one ADIF record held as UTF-8 bytes, without copying:
// "<TAG:LENGTH[:TYPE]>DATA". Reading is lenient: any case, data-type
// indicators, free text and "<EOH>" between fields, and lengths counted in
// characters, a letter with its combining marks counting as one, so that both
// ASCII writers and writers that count characters of non-ASCII text are read
// whole.
//
// Damaged fields never stop the walk early nor run into their neighbours: a
// head with no ">" before the next "<", a negative length, a length beyond the
// end of the record and a NUL byte in head or data make the field count as
// free text, and the walk goes on at the next "<". A walk takes time in
// proportion to the record's size, however many fields are damaged.
class AdifFieldTokenizer
{
public:
    explicit AdifFieldTokenizer(QByteArrayView record);

    // The next field; false once "<EOR>" or the end of the record is reached.
    bool next(AdifField &field);

    static QList<AdifFieldToken> tokens(QByteArrayView record);
    static QList<AdifFieldToken> tokens(const QString &record);

private:
    // Positions in the record of one field head's ">" (or the "<" that
    // ends it early), its first two colons; -1 when absent.
    struct HeadScan
    {
        qsizetype close = -1;
        qsizetype colon = -1;
        qsizetype typeColon = -1;
        bool holdsNul = false;
        bool lowerCaseTag = false;
    };

    void scanHead(qsizetype from, HeadScan &head) const;
#if defined(__SSE2__)
    bool scanShortHead(qsizetype from, HeadScan &head) const;
#endif
    void droppedField(qsizetype open, qsizetype colon);
    void logDroppedFields();
    void countCharactersLeft(qsizetype from);
    qint64 charactersLeftAtMost(qsizetype position);
    QByteArrayView upperCaseTag(QByteArrayView tag);

    QByteArrayView m_record;
    qsizetype m_position = 0;
    QByteArray m_tagBuffer;
    // Composed characters from m_countedFrom to the end of the record, once
    // a field that ran past the end made them known; -1 before.
    qsizetype m_countedFrom = 0;
    qint64 m_charactersLeft = -1;
    int m_droppedFields = 0;
};
