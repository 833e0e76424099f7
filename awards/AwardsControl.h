#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// An island group of the IOTA award list, with its counts of the last pass.
struct IotaAward
{
    QString iota_id;
    QString iota_name;
    // The list's comment for the group, and its DXCC entity as written.
    QString iota_prefix;
    QString dxcc_num;
    qint32 worked = 0;
    qint32 sent = 0;
    qint32 received = 0;
    QString confirmed_by;
};

// A CQ zone of the CQ-zone award list, with its worked status (0 not
// worked, 1 worked, 2 confirmed) and its counts of the last pass.
struct CqZoneAward
{
    int zone = 0;
    quint32 status = 0;
    QString name;
    QString prefixes;
    qint32 worked = 0;
    qint32 sent = 0;
    qint32 received = 0;
};

// A grid square of the VUCC award table, with its worked status.
struct VuccAward
{
    QString grid;
    quint32 status = 0;
};

// A grid square's row of the VUCC table: contacts worked and confirmed in
// it, and the bands of each.
struct VuccGridAward
{
    int worked = 0;
    int received = 0;
    QString bands_worked;
    QString bands_confirmed;
};

// What the delegate asks of the awards.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullAwardsControl answers in its place.
class AwardsControl
{
public:
    virtual ~AwardsControl() = default;

    virtual void loadDXCCAwards() = 0;
    virtual void loadIotaAwards() = 0;
    virtual void loadCQZONEAwards() = 0;
    virtual void loadStateAwards() = 0;
    // True when none of the DXCC, CQ-zone, VUCC, state and IOTA sources
    // computes; any thread.
    virtual bool idle() const = 0;

    // DXCC: the status from the last computed table, the validity of an
    // entity on a date (no for a missing date, yes for an unknown entity),
    // its name ("Unknown DXCC" when not known).
    virtual quint32 getFastDxccStatus(int dxcc) const = 0;
    virtual bool dxccValidForDate(int dxcc, const QDateTime &date) const = 0;
    virtual QString getDXCCName(int dxcc) const = 0;
    // US states of the state award list (the fifty states and the District
    // of Columbia; case is ignored): a full name, a two-letter abbreviation,
    // and the abbreviation of a full name ("" when it names no state). An
    // empty text is neither.
    virtual bool validUSStateName(const QString &text) const = 0;
    virtual bool validUSStateAbbreviation(const QString &text) const = 0;
    // The abbreviation also belongs to the entity (HI 110, AK 6, the others
    // and DC 291).
    virtual bool validUSStateAbbreviation(const QString &text, int dxcc) const = 0;
    virtual QString stateNameToAbbreviation(const QString &name) const = 0;
    virtual std::optional<CqZoneAward> findCQZone(int zone) const = 0;
    // VUCC: the rows, the grid-to-status dictionary, the VUCC-only option.
    virtual QList<VuccAward> vucc_award_array() const = 0;
    virtual QHash<QString, quint32> vucc_award_dictionary() const = 0;
    virtual bool vuccOnly() const = 0;
    // The square's row, read under the delegate's vucc_lock; none when the
    // table has no row for it.
    virtual std::optional<VuccGridAward> vuccSquare(const QString &square) const
    {
        Q_UNUSED(square);
        return std::nullopt;
    }
    // IOTA: status and record of a reference, the record whose area holds a
    // position (longitude first), and the recount of the IOTA table.
    virtual quint32 fastIotaStatus(const QString &reference) const = 0;
    virtual std::optional<IotaAward> getIota(const QString &reference) const = 0;
    virtual std::optional<IotaAward> geolocate_iota(double longitude, double latitude) const = 0;
    virtual void fillInIotaStats() = 0;
    // The award of an awards page (0 DXCC, 1 WAS, 2 CQ zones, 3 IOTA, 4
    // VUCC): whether its source computes nothing now, and its recount from a
    // log snapshot (the IOTA recount is fillInIotaStats); awards queue.
    virtual bool dataSourceIdle(int awardsPage) const = 0;
    virtual void fillInDXCCStats() = 0;
    virtual void fillInStateStats() = 0;
    virtual void fillInCQZONEStats() = 0;
    virtual void fillInVUCCStats() = 0;
    // Find in the table of the award of an awards page (the Find command
    // while it is shown).
    virtual void findAction(int awardsPage) = 0;
};
