#pragma once

#include "awards/AwardTableController.h"
#include "awards/StateCounting.h"
#include "reference/PublishedValue.h"

#include <QMutex>

// The WAS award table: one row per state of us_states.dat, counted from the
// state of contacts with the United States, Alaska and Hawaii, with the
// bands of each and two options; and the program's authority on US state
// names and abbreviations. A load and a pass each publish a whole table, so
// the look-ups answer from the last one on any thread, never waiting and
// never seeing a pass half done.
class AwardsStateDataSource : public AwardTableController
{
    Q_OBJECT
public:
    explicit AwardsStateDataSource(AwardsHost &host, QObject *parent = nullptr);
    ~AwardsStateDataSource() override;

    static const Option checkGridsOption;
    static const Option anyBandOption;

    // Starts the list load on a worker thread and returns at once.
    void loadStateAwards();
    // The load itself, on the calling thread; false when no list file exists
    // (the table then stays busy).
    bool loadStateAwardsNow();
    void fillInStateStats(QObject *sender) { fillInAwardStats(sender); }

    // Look-ups for the other parts; any thread, never waiting. An empty
    // text is never valid; the District of Columbia always is.
    bool validUSStateAbbreviation(const QString &text) const;
    // Also the state's entity must be the one given; DC only with 291.
    bool validUSStateAbbreviation(const QString &text, qint32 dxcc) const;
    bool validUSStateName(const QString &text) const;
    // The abbreviation of the first row in the table's order with that name
    // (ignoring case); empty for a name that is not valid or has no row.
    QString stateNameToAbbreviation(const QString &name) const;

    std::shared_ptr<const StateTable> table() const { return m_table.load(); }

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
    struct Flags
    {
        bool checkLocation = false;
        bool anyBand = false;
        AwardSortOrder sort{QStringLiteral("abbreviation"), true};
    };
    Flags flags() const;

    // The state list as loaded, uncounted: every pass starts from it.
    PublishedValue<StateTable> m_list;
    PublishedValue<StateTable> m_table;
    // The table the model shows (main thread).
    std::shared_ptr<const StateTable> m_shown = std::make_shared<const StateTable>();
    mutable QMutex m_flagsMutex;
    Flags m_flags;
};
