#pragma once

#include "awards/AwardTableController.h"
#include "awards/IotaCounting.h"
#include "reference/PublishedValue.h"

#include <mutex>

// The IOTA award table: one row per island group of fulllist.json (or, with
// none at hand, of the cqrlog-data package's iota.tbl), counted
// from the reference each contact records; and the program's IOTA
// directory, which the entry panel, the cluster and the spot table ask for
// a group by reference or by position. A load and a pass each publish a
// whole table, so the look-ups answer from the last one on any thread and
// never wait for a pass.
class AwardsIotaDataSource : public AwardTableController
{
    Q_OBJECT
public:
    explicit AwardsIotaDataSource(AwardsHost &host, QObject *parent = nullptr);
    ~AwardsIotaDataSource() override;

    // Starts the list load on a worker thread and returns at once.
    void loadIotaAwards();
    // The load itself, on the calling thread.
    void loadIotaAwardsJson();
    void fillInIotaStats(QObject *sender) { fillInAwardStats(sender); }
    // A pass now, or as soon as a load under way has finished (a newer
    // list was just downloaded and is still being read).
    void fillInIotaStatsWhenLoaded();

    // Look-ups for the other parts; any thread, never waiting. The
    // reference is looked up upper-cased.
    std::optional<iota_award> getIota(const QString &reference) const;
    // 2 confirmed, 1 worked, 0 neither or unknown.
    qint32 fastIotaStatus(const QString &reference) const;
    // The group whose area holds the position; none while a pass or load
    // runs.
    std::optional<iota_award> geolocate_iota(double longitude, double latitude) const;

    std::shared_ptr<const IotaTable> table() const { return m_table.load(); }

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
    void applyOption(const Option &, bool) override {}

private:
    QString listPath() const;
    IotaTable readList(const QString &path) const;
    IotaTable readInstalledTable() const;
    void reportListProblem(const QString &text) const;
    AwardSortOrder sortOrder() const;

    // The list as loaded, uncounted: every pass starts from it.
    PublishedValue<IotaTable> m_list;
    PublishedValue<IotaTable> m_table;
    // The table the model shows (main thread).
    std::shared_ptr<const IotaTable> m_shown = std::make_shared<const IotaTable>();
    mutable std::mutex m_mutex;
    AwardSortOrder m_sort{QStringLiteral("iota_id"), true};
    bool m_loading = false;
    bool m_passAfterLoad = false;
};
