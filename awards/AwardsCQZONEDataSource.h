#pragma once

#include "awards/AwardTableController.h"
#include "awards/CqZoneCounting.h"
#include "reference/PublishedValue.h"

#include <QMutex>

// The WAZ award table: one row per CQ zone of cq_zone.dat, counted from the
// zone each contact records, with the marathon option; and the zone status
// the spot table asks for. A load and a pass each publish a whole table, so
// findCQZone answers from the last one on any thread, never waiting and
// never seeing a pass half done.
class AwardsCQZONEDataSource : public AwardTableController
{
    Q_OBJECT
public:
    explicit AwardsCQZONEDataSource(AwardsHost &host, QObject *parent = nullptr);
    ~AwardsCQZONEDataSource() override;

    static const Option marathonOption;

    // Starts the list load on a worker thread and returns at once.
    void loadCQZONEAwards();
    // The load itself, on the calling thread; false when no list file exists
    // (the table then stays busy).
    bool loadCQZONEAwardsNow();
    void fillInCQZONEStats(QObject *sender) { fillInAwardStats(sender); }

    // The zone's row of the last published table; none for a zone the list
    // does not hold. Any thread.
    std::optional<cqzone_award> findCQZone(qint32 zone) const;
    std::shared_ptr<const CqZoneTable> table() const { return m_table.load(); }
    bool marathon() const;

    QList<Option> options() const override;
    QList<AwardColumn> columns() const override;
    int shownRowCount() const override;
    void adoptPublishedRows() override;
    QString objectValue(const QString &identifier, int row) const override;
    void sortDescriptorsDidChange(const QString &identifier, bool ascending) override;

protected:
    std::optional<PassResult> countLog(const std::optional<QSOList> &snapshot, const AwardSearch &search) override;
    QSet<QString> callsOfShownRow(int row) const override;
    QStringList keyColumns() const override;
    std::pair<int, int> receivedAndSentOfShownRow(int row) const override;
    void applyOption(const Option &option, bool on) override;

private:
    AwardSortOrder sortOrder() const;

    // The zone list as loaded, uncounted: every pass starts from it.
    PublishedValue<CqZoneTable> m_list;
    PublishedValue<CqZoneTable> m_table;
    // The table the model shows (main thread).
    std::shared_ptr<const CqZoneTable> m_shown = std::make_shared<const CqZoneTable>();
    mutable QMutex m_optionsMutex;
    bool m_marathon = false;
    AwardSortOrder m_sort{QStringLiteral("zone_num"), true};
};
