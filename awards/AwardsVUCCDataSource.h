#pragma once

#include "awards/AwardTableController.h"
#include "awards/AwardsControl.h"
#include "awards/VuccCounting.h"
#include "reference/PublishedValue.h"

#include <QMutex>

// The VUCC award table: one row per four-character grid square found in the
// log, with the bands each was worked and confirmed on, and two options
// (VUCC contacts only, on by default; only contacts made near the station).
// The 2D map, the spot table and the entry panel read the rows under the
// delegate's vucc_lock. A pass counts and sorts fresh rows aside and holds
// that lock only to swap them in, so a reader never waits for a count and
// never sees one half done.
class AwardsVUCCDataSource : public AwardTableController
{
    Q_OBJECT
public:
    explicit AwardsVUCCDataSource(AwardsHost &host, QObject *parent = nullptr);

    static const Option checkGridsOption;
    static const Option vuccOnlyOption;

    void fillInVUCCStats(QObject *sender) { fillInAwardStats(sender); }

    // The rows as their readers see them; callers hold the delegate's
    // vucc_lock while they use the answers.
    QList<VuccAward> vucc_award_array() const;
    QHash<QString, quint32> vucc_award_dictionary() const;
    std::optional<VuccGridAward> vuccSquare(const QString &square) const;
    bool vuccOnly() const;
    std::shared_ptr<const VuccTable> table() const { return m_table.load(); }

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
    void afterPassShown() override;

private:
    struct Flags
    {
        bool checkLocation = false;
        bool vuccOnly = true;
        AwardSortOrder sort{QStringLiteral("grid"), true};
    };
    Flags flags() const;
    // Swaps the table in under the delegate's lock; false when the lock
    // stays taken.
    bool publish(std::shared_ptr<const VuccTable> table, const char *method);

    PublishedValue<VuccTable> m_table;
    // The table the model shows (main thread).
    std::shared_ptr<const VuccTable> m_shown = std::make_shared<const VuccTable>();
    mutable QMutex m_flagsMutex;
    Flags m_flags;
};
