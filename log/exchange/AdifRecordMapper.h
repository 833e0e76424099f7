#pragma once

#include "log/exchange/AdifCommentFragments.h"
#include "log/exchange/AdifImportTag.h"
#include "records/QSOObject.h"
#include "records/QSOSharedText.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <new>

class AdifReadPass;

// What one record says that has no field of its own in the entry. The views
// point into the record text and live as long as one call of the reader.
struct ADIFTimeObject
{
    QByteArrayView adifCreator;
    QByteArrayView adifDxccPref;
    QByteArrayView adifDateOn;
    QByteArrayView adifDateOff;
    QByteArrayView adifTimeOn;
    QByteArrayView adifTimeOff;
    qint64 adifLogid = 0;
};

// Maps the fields of one record onto the entry, in the order they come. The
// whole field loop runs in this class's source so the per-field dispatch stays
// within one translation unit, where the compiler can inline it.
class AdifRecordMapper
{
public:
    AdifRecordMapper(QSOObject *qso, bool withAddress, AdifReadPass &pass)
        : m_qso(qso), m_withAddress(withAddress), m_pass(pass)
    {
    }
    AdifRecordMapper(const AdifRecordMapper &) = delete;
    AdifRecordMapper &operator=(const AdifRecordMapper &) = delete;
    ~AdifRecordMapper() { endTexts(); }

    using Field = QSOObject::TextField;

    // Maps every field of the record and completes the texts that depend on
    // the whole record. The texts stay gathered here until storeTexts(), so
    // that the reader's own additions (the entity's name) go into the entry
    // with them in one step. False when no field was taken.
    bool mapRecord(QByteArrayView record);
    // Stores the texts gathered so far into the entry, all in one step.
    void storeTexts();

    // The field's text as the record has set it so far, else the entry's;
    // valid until a text is set or the texts are stored.
    const QString &current(Field field) const
    {
        if (m_sharedSet & bit(field))
            return m_shared[int(field)]->text();
        return (m_textsSet & bit(field)) ? texts()[int(field)] : m_qso->textView(field);
    }
    void setText(Field field, QString text)
    {
        QString *slot = texts() + int(field);
        if (m_textsSet & bit(field))
            *slot = std::move(text);
        else
            new (slot) QString(std::move(text));
        m_textsSet |= bit(field);
        m_sharedSet &= ~bit(field);
    }

    // Sets the field to the other's current text, sharing it where the
    // other holds a shared one.
    void copyText(Field to, Field from)
    {
        if (m_sharedSet & bit(from))
            setShared(to, m_shared[int(from)]);
        else
            setText(to, current(from));
    }

    const ADIFTimeObject &times() const { return m_time; }
    // The grid the record set has passed the locator checks already.
    bool gridChecked() const { return m_gridChecked; }

private:
    // False for a field the reader does not take (so it marks nothing).
    bool map(AdifImportTag tag, QByteArrayView value);
    // Completes the texts that depend on the whole record.
    void finishTexts();

    static quint64 bit(Field field) { return quint64(1) << int(field); }
    // The slots of the texts, indexed by field; only those in m_textsSet are
    // built.
    QString *texts() { return std::launder(reinterpret_cast<QString *>(m_textStorage)); }
    const QString *texts() const { return std::launder(reinterpret_cast<const QString *>(m_textStorage)); }
    // Ends the texts still gathered and forgets them.
    void endTexts();
    void set(Field field, QByteArrayView value);
    // The pass's text of a value the log repeats, held by pointer; an owned
    // text slot of the field, if any, is ended with the others.
    void setShared(Field field, const QSOSharedText *text)
    {
        m_shared[int(field)] = text;
        m_sharedSet |= bit(field);
    }
    // ADIF band names are case-insensitive ("20m" from many programs); the log
    // keeps the band plan's spelling so both band fields of a contact agree
    // with the band a frequency gives.
    void setBand(Field field, QByteArrayView value);
    void setWhenEmpty(Field field, QByteArrayView value)
    {
        if (current(field).isEmpty())
            set(field, value);
    }
    static bool isRepeated(Field field);
    void addItem(const char *label, QByteArrayView value)
    {
        m_comments.addItem(QLatin1String(label) + QString::fromUtf8(value));
    }

    bool mapStationField(AdifImportTag tag, QByteArrayView value);
    bool mapContactField(AdifImportTag tag, QByteArrayView value);
    bool mapConfirmationField(AdifImportTag tag, QByteArrayView value);
    bool mapReferenceField(AdifImportTag tag, QByteArrayView value);
    bool mapOwnStationField(AdifImportTag tag, QByteArrayView value);
    bool mapCommentField(AdifImportTag tag, QByteArrayView value);
    void mapCall(QByteArrayView value);
    void mapName(QByteArrayView value);
    void mapGridSquare(QByteArrayView value);
    void mapVuccGrids(Field field, const char *tagName, QByteArrayView value);
    void mapLocation(AdifImportTag tag, QByteArrayView value);

    QSOObject *m_qso;
    bool m_withAddress;
    AdifReadPass &m_pass;
    // Texts are gathered here and stored together: one allocation per record
    // instead of one per field. A slot is built only when its field is set: a
    // record sets about ten of the fifty fields, and building and ending all
    // of them for every record cost as much as mapping its fields.
    alignas(QString) std::byte m_textStorage[sizeof(QString) * QSOObject::textFieldCount];
    quint64 m_textsSet = 0;
    // The fields that take a shared text of the pass instead: a value the
    // log repeats costs a record 8 bytes and no allocation of its own.
    // Borrowed from the pass, which outlives the record's reading.
    const QSOSharedText *m_shared[QSOObject::textFieldCount];
    quint64 m_sharedSet = 0;
    bool m_gridChecked = false;
    ADIFTimeObject m_time;
    AdifCommentFragments m_comments;
};
