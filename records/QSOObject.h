#pragma once

#include <atomic>

#include "records/QSOTextFields.h"

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <optional>

class QSODatabase;

// One logged contact. The log keeps every contact as one QSOObject in memory
// and as one row of its table; spots carry one that a callbook lookup fills;
// imports, awards, reports and uploads read them.
//
// A text field is absent (a null QString), empty, or holds a value; after
// construction every text field but imageURLString is empty. The two dates
// are absent (an invalid QDateTime) until set; numbers start at 0. The record
// holds no lock: the log store keeps writers apart.
//
// Copies are explicit (copy()), because a copy is a new, not yet stored
// contact: it never carries the primary key of the row it came from.
class QSOObject
{
public:
    // The text fields in declaration order; the names double as log column
    // names and archive keys. All but imageURLString are stored in the log.
    enum class TextField : quint8 {
        my_grid,
        my_call,
        my_rig,
        my_sota,
        call,
        first_name,
        last_name,
        street,
        city,
        county,
        state,
        postal_country,
        zip,
        grid,
        dxcc_country,
        iota,
        sota,
        cq_zone,
        itu,
        ten_ten,
        skcc,
        email,
        url,
        mode,
        band_rx,
        band_tx,
        rst_sent,
        rst_received,
        qsl_via,
        qsl_sent,
        qsl_received,
        srx,
        stx,
        comments,
        satellite,
        contest_id,
        pota,
        my_pota,
        wwff,
        my_wwff,
        sig,
        my_sig,
        sig_info,
        my_sig_info,
        ext_val_1,
        ext_val_2,
        ext_val_3,
        ext_val_4,
        imageURLString
    };
    static constexpr int textFieldCount = 49;
    static constexpr int loggedTextFieldCount = 48;
    static QString textFieldName(TextField field);

    // Confirmation sources in confirmed_by.
    enum ConfirmedBy : qint32 {
        ConfirmedByLotw = 1,
        ConfirmedByEqsl = 2,
        ConfirmedByCard = 4,
        ConfirmedByReceiveQsl = 8,
    };

    QSOObject();
    // A record of a stored row before its columns are read: empty texts, the
    // row's key and its connection.
    QSOObject(qint64 primaryKey, QSODatabase *database);
    QSOObject(QSOObject &&other) noexcept = default;
    QSOObject &operator=(QSOObject &&other) noexcept = default;
    QSOObject(const QSOObject &) = delete;
    QSOObject &operator=(const QSOObject &) = delete;
    ~QSOObject();

    // A deep copy on the same connection, with primaryKey 0.
    QSOObject copy() const;

    // Sets the 48 logged text fields to the empty text; touches nothing else.
    void initStrings();

    // The log connection the record belongs to; borrowed, never owned.
    QSODatabase *database() const { return m_database; }
    void setDatabase(QSODatabase *database) { m_database = database; }
    // The row's key in the log table; 0 while the record is not stored.
    qint64 primaryKey() const { return m_primaryKey; }

    QString text(TextField field) const { return m_texts.value(int(field)); }
    // The field's text without a copy: for passes over the whole log. Valid
    // while the record lives and the field is not set again.
    const QString &textView(TextField field) const { return m_texts.view(int(field)); }
    // Asks for the lines of the fields a pass over the whole log reads of
    // every record (see the members), ahead of its reading them.
    void prefetchPassFields() const
    {
        __builtin_prefetch(&m_texts);
        __builtin_prefetch(&m_rxFrequency);
    }
    // Fetches the record's text slots ahead of a pass's reading them.
    void prefetchTexts() const { m_texts.prefetch(); }
    void prefetchText(TextField field) const { m_texts.prefetchValue(int(field)); }
    void setText(TextField field, QString value) { m_texts.setValue(int(field), std::move(value)); }
    // Sets the fields whose bit (1 << TextField) is in `fields` from values
    // indexed by TextField, moving them out, in one step: for readers that
    // fill a whole record.
    // Fields whose bit is also in `sharedFields` take shared[field], a text
    // the whole log shares, instead. With an arena, the texts' block is a
    // piece of it (records of a long read).
    void setTexts(quint64 fields, QString *values, quint64 sharedFields = 0,
                  const QSOSharedText *const *shared = nullptr, RecordArena *arena = nullptr)
    {
        m_texts.setValues(fields, values, sharedFields, shared, arena);
    }

    QString my_grid() const { return m_texts.value(int(TextField::my_grid)); }
    void setMy_grid(QString value) { m_texts.setValue(int(TextField::my_grid), std::move(value)); }
    QString my_call() const { return m_texts.value(int(TextField::my_call)); }
    void setMy_call(QString value) { m_texts.setValue(int(TextField::my_call), std::move(value)); }
    QString my_rig() const { return m_texts.value(int(TextField::my_rig)); }
    void setMy_rig(QString value) { m_texts.setValue(int(TextField::my_rig), std::move(value)); }
    QString my_sota() const { return m_texts.value(int(TextField::my_sota)); }
    void setMy_sota(QString value) { m_texts.setValue(int(TextField::my_sota), std::move(value)); }
    QString call() const { return m_texts.value(int(TextField::call)); }
    void setCall(QString value) { m_texts.setValue(int(TextField::call), std::move(value)); }
    QString first_name() const { return m_texts.value(int(TextField::first_name)); }
    void setFirst_name(QString value) { m_texts.setValue(int(TextField::first_name), std::move(value)); }
    QString last_name() const { return m_texts.value(int(TextField::last_name)); }
    void setLast_name(QString value) { m_texts.setValue(int(TextField::last_name), std::move(value)); }
    QString street() const { return m_texts.value(int(TextField::street)); }
    void setStreet(QString value) { m_texts.setValue(int(TextField::street), std::move(value)); }
    QString city() const { return m_texts.value(int(TextField::city)); }
    void setCity(QString value) { m_texts.setValue(int(TextField::city), std::move(value)); }
    QString county() const { return m_texts.value(int(TextField::county)); }
    void setCounty(QString value) { m_texts.setValue(int(TextField::county), std::move(value)); }
    QString state() const { return m_texts.value(int(TextField::state)); }
    void setState(QString value) { m_texts.setValue(int(TextField::state), std::move(value)); }
    QString postal_country() const { return m_texts.value(int(TextField::postal_country)); }
    void setPostal_country(QString value) { m_texts.setValue(int(TextField::postal_country), std::move(value)); }
    QString zip() const { return m_texts.value(int(TextField::zip)); }
    void setZip(QString value) { m_texts.setValue(int(TextField::zip), std::move(value)); }
    QString grid() const { return m_texts.value(int(TextField::grid)); }
    void setGrid(QString value) { m_texts.setValue(int(TextField::grid), std::move(value)); }
    QString dxcc_country() const { return m_texts.value(int(TextField::dxcc_country)); }
    void setDxcc_country(QString value) { m_texts.setValue(int(TextField::dxcc_country), std::move(value)); }
    QString iota() const { return m_texts.value(int(TextField::iota)); }
    void setIota(QString value) { m_texts.setValue(int(TextField::iota), std::move(value)); }
    QString sota() const { return m_texts.value(int(TextField::sota)); }
    void setSota(QString value) { m_texts.setValue(int(TextField::sota), std::move(value)); }
    QString cq_zone() const { return m_texts.value(int(TextField::cq_zone)); }
    void setCq_zone(QString value) { m_texts.setValue(int(TextField::cq_zone), std::move(value)); }
    QString itu() const { return m_texts.value(int(TextField::itu)); }
    void setItu(QString value) { m_texts.setValue(int(TextField::itu), std::move(value)); }
    QString ten_ten() const { return m_texts.value(int(TextField::ten_ten)); }
    void setTen_ten(QString value) { m_texts.setValue(int(TextField::ten_ten), std::move(value)); }
    QString skcc() const { return m_texts.value(int(TextField::skcc)); }
    void setSkcc(QString value) { m_texts.setValue(int(TextField::skcc), std::move(value)); }
    QString email() const { return m_texts.value(int(TextField::email)); }
    void setEmail(QString value) { m_texts.setValue(int(TextField::email), std::move(value)); }
    QString url() const { return m_texts.value(int(TextField::url)); }
    void setUrl(QString value) { m_texts.setValue(int(TextField::url), std::move(value)); }
    QString mode() const { return m_texts.value(int(TextField::mode)); }
    void setMode(QString value) { m_texts.setValue(int(TextField::mode), std::move(value)); }
    QString band_rx() const { return m_texts.value(int(TextField::band_rx)); }
    void setBand_rx(QString value) { m_texts.setValue(int(TextField::band_rx), std::move(value)); }
    QString band_tx() const { return m_texts.value(int(TextField::band_tx)); }
    void setBand_tx(QString value) { m_texts.setValue(int(TextField::band_tx), std::move(value)); }
    QString rst_sent() const { return m_texts.value(int(TextField::rst_sent)); }
    void setRst_sent(QString value) { m_texts.setValue(int(TextField::rst_sent), std::move(value)); }
    QString rst_received() const { return m_texts.value(int(TextField::rst_received)); }
    void setRst_received(QString value) { m_texts.setValue(int(TextField::rst_received), std::move(value)); }
    QString qsl_via() const { return m_texts.value(int(TextField::qsl_via)); }
    void setQsl_via(QString value) { m_texts.setValue(int(TextField::qsl_via), std::move(value)); }
    QString qsl_sent() const { return m_texts.value(int(TextField::qsl_sent)); }
    void setQsl_sent(QString value) { m_texts.setValue(int(TextField::qsl_sent), std::move(value)); }
    QString qsl_received() const { return m_texts.value(int(TextField::qsl_received)); }
    void setQsl_received(QString value) { m_texts.setValue(int(TextField::qsl_received), std::move(value)); }
    QString srx() const { return m_texts.value(int(TextField::srx)); }
    void setSrx(QString value) { m_texts.setValue(int(TextField::srx), std::move(value)); }
    QString stx() const { return m_texts.value(int(TextField::stx)); }
    void setStx(QString value) { m_texts.setValue(int(TextField::stx), std::move(value)); }
    QString comments() const { return m_texts.value(int(TextField::comments)); }
    void setComments(QString value) { m_texts.setValue(int(TextField::comments), std::move(value)); }
    QString satellite() const { return m_texts.value(int(TextField::satellite)); }
    void setSatellite(QString value) { m_texts.setValue(int(TextField::satellite), std::move(value)); }
    QString contest_id() const { return m_texts.value(int(TextField::contest_id)); }
    void setContest_id(QString value) { m_texts.setValue(int(TextField::contest_id), std::move(value)); }
    QString pota() const { return m_texts.value(int(TextField::pota)); }
    void setPota(QString value) { m_texts.setValue(int(TextField::pota), std::move(value)); }
    QString my_pota() const { return m_texts.value(int(TextField::my_pota)); }
    void setMy_pota(QString value) { m_texts.setValue(int(TextField::my_pota), std::move(value)); }
    QString wwff() const { return m_texts.value(int(TextField::wwff)); }
    void setWwff(QString value) { m_texts.setValue(int(TextField::wwff), std::move(value)); }
    QString my_wwff() const { return m_texts.value(int(TextField::my_wwff)); }
    void setMy_wwff(QString value) { m_texts.setValue(int(TextField::my_wwff), std::move(value)); }
    QString sig() const { return m_texts.value(int(TextField::sig)); }
    void setSig(QString value) { m_texts.setValue(int(TextField::sig), std::move(value)); }
    QString my_sig() const { return m_texts.value(int(TextField::my_sig)); }
    void setMy_sig(QString value) { m_texts.setValue(int(TextField::my_sig), std::move(value)); }
    QString sig_info() const { return m_texts.value(int(TextField::sig_info)); }
    void setSig_info(QString value) { m_texts.setValue(int(TextField::sig_info), std::move(value)); }
    QString my_sig_info() const { return m_texts.value(int(TextField::my_sig_info)); }
    void setMy_sig_info(QString value) { m_texts.setValue(int(TextField::my_sig_info), std::move(value)); }
    QString ext_val_1() const { return m_texts.value(int(TextField::ext_val_1)); }
    void setExt_val_1(QString value) { m_texts.setValue(int(TextField::ext_val_1), std::move(value)); }
    QString ext_val_2() const { return m_texts.value(int(TextField::ext_val_2)); }
    void setExt_val_2(QString value) { m_texts.setValue(int(TextField::ext_val_2), std::move(value)); }
    QString ext_val_3() const { return m_texts.value(int(TextField::ext_val_3)); }
    void setExt_val_3(QString value) { m_texts.setValue(int(TextField::ext_val_3), std::move(value)); }
    QString ext_val_4() const { return m_texts.value(int(TextField::ext_val_4)); }
    void setExt_val_4(QString value) { m_texts.setValue(int(TextField::ext_val_4), std::move(value)); }
    QString imageURLString() const { return m_texts.value(int(TextField::imageURLString)); }
    void setImageURLString(QString value) { m_texts.setValue(int(TextField::imageURLString), std::move(value)); }

    QDateTime qso_start() const { return dateFromMSecs(m_qsoStartMSecs); }
    // The start in milliseconds since the epoch, without building a date:
    // for passes over the whole log. Nothing when the start is absent.
    std::optional<qint64> qso_startMSecs() const
    {
        return m_qsoStartMSecs == absentTime ? std::nullopt : std::optional<qint64>(m_qsoStartMSecs);
    }
    void setQso_start(const QDateTime &start) { m_qsoStartMSecs = msecsFromDate(start); }
    QDateTime qso_done() const { return dateFromMSecs(m_qsoDoneMSecs); }
    std::optional<qint64> qso_doneMSecs() const
    {
        return m_qsoDoneMSecs == absentTime ? std::nullopt : std::optional<qint64>(m_qsoDoneMSecs);
    }
    void setQso_done(const QDateTime &done) { m_qsoDoneMSecs = msecsFromDate(done); }

    double power() const { return m_power; }
    void setPower(double power) { m_power = power; }
    qint32 srx_numeric() const { return m_srxNumeric; }
    void setSrx_numeric(qint32 number) { m_srxNumeric = number; }
    qint32 stx_numeric() const { return m_stxNumeric; }
    void setStx_numeric(qint32 number) { m_stxNumeric = number; }
    qint32 dxcc_id() const { return m_dxccId; }
    void setDxcc_id(qint32 id) { m_dxccId = id; }
    double latitude() const { return m_latitude; }
    void setLatitude(double degrees) { m_latitude = degrees; }
    double longitude() const { return m_longitude; }
    void setLongitude(double degrees) { m_longitude = degrees; }
    double tx_frequency() const { return m_txFrequency; }
    void setTx_frequency(double megahertz) { m_txFrequency = megahertz; }
    double rx_frequency() const { return m_rxFrequency; }
    void setRx_frequency(double megahertz) { m_rxFrequency = megahertz; }
    double azimuth() const { return m_azimuth; }
    void setAzimuth(double degrees) { m_azimuth = degrees; }
    double elevation() const { return m_elevation; }
    void setElevation(double degrees) { m_elevation = degrees; }
    double distance() const { return m_distance; }
    void setDistance(double kilometres) { m_distance = kilometres; }
    // The bits are refreshed by a write of the record while other queues may
    // copy or index it, so they are read and written as one relaxed atomic.
    qint32 confirmed_by() const
    {
        return std::atomic_ref<qint32>(const_cast<qint32 &>(m_confirmedBy)).load(std::memory_order_relaxed);
    }
    void setConfirmed_by(qint32 bits) { std::atomic_ref<qint32>(m_confirmedBy).store(bits, std::memory_order_relaxed); }

    // Values derived from the fields.
    bool qslReceivedStatus() const;
    bool qslSentStatus() const;
    bool ignoreForAwards() const;
    bool satelliteQSO() const;
    bool emeQSO() const;
    // Whether the record may be logged; the reason goes to the debug log.
    bool validQSORecord() const;
    QString sigString() const;
    QString mySigString() const;

    // Recomputes confirmed_by from the stamps in qsl_received.
    void setQSOConfirmedByBitField();
    // Fills ext_val_3 from state when it is empty; true when it changed.
    bool updatePostalState();
    // Empties what describes the worked station, for a new call.
    void clearNewCallFields();

    // Orderings: -1 this record first, 0 same, +1 the other first. Absent
    // values compare equal to each other, so each is a strict weak order.
    int compareTimesAscending(const QSOObject &other) const;
    int compareTimesDescending(const QSOObject &other) const;
    int compareDxccAscending(const QSOObject &other) const;
    int compareDxccDescending(const QSOObject &other) const;
    int compareBandAscending(const QSOObject &other) const;
    int compareBandDescending(const QSOObject &other) const;

    // Same contact: same call (any case), receive frequencies within 10 Hz,
    // starts less than a minute apart. Mode and band are not compared.
    bool isEqualToQSO(const QSOObject &other) const;
    // Exact duplicate: same call and mode, same frequency and start instant.
    bool duplicateQSO(const QSOObject *other) const;
    bool sameTime(const QSOObject &other) const;
    bool isNewerThan(const QSOObject &other) const;

    // Keyed-archive form: one object of class archiveClassName() whose keys
    // are the field names. The connection and primary key are not archived.
    static QString archiveClassName();
    QCborMap encodeWithCoder() const;
    // The record archived in the value, or nothing (with *error set) when the
    // value is not a QSOObject or a field holds a value of the wrong type.
    static std::optional<QSOObject> initWithCoder(const QCborValue &archived, QString *error = nullptr);
    QByteArray archiveData() const;
    static std::optional<QSOObject> fromArchiveData(const QByteArray &bytes, QString *error = nullptr);

private:
    // The log's row mapping sets the key when it reads or inserts a row.
    friend class QSORowMapping;
    void setPrimaryKey(qint64 key) { m_primaryKey = key; }

    static constexpr qint64 absentTime = std::numeric_limits<qint64>::min();
    static QDateTime dateFromMSecs(qint64 msecs);
    static qint64 msecsFromDate(const QDateTime &date);

    // What a pass over the whole log reads of every record comes first, in
    // about one cache line: the texts' masks and block, the entity, the
    // confirmations, the start and the frequency. Each record costs such a
    // pass a wait on memory per line it reads.
    QSOTextFields m_texts;
    qint32 m_dxccId = 0;
    qint32 m_confirmedBy = 0;
    qint64 m_qsoStartMSecs = absentTime;
    double m_rxFrequency = 0;
    qint64 m_qsoDoneMSecs = absentTime;
    QSODatabase *m_database = nullptr;
    qint64 m_primaryKey = 0;
    double m_power = 0;
    double m_latitude = 0;
    double m_longitude = 0;
    double m_txFrequency = 0;
    double m_azimuth = 0;
    double m_elevation = 0;
    double m_distance = 0;
    qint32 m_srxNumeric = 0;
    qint32 m_stxNumeric = 0;
};
