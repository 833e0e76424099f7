#pragma once

#include "awards/AwardTableController.h"
#include "awards/DxccCountingPass.h"
#include "awards/DxccReport.h"
#include "reference/PublishedValue.h"

#include <QHash>
#include <QImage>
#include <QMutex>

// The DXCC award table: one row per entity of dxccnumeric_1.dat, counted by
// the DXCC rules, with its four options; and the program's source of entity
// names, validity dates, flags and worked/confirmed status. Each load and
// each pass builds a whole new table and publishes it, so the look-ups other
// parts ask on any thread never wait and never see a pass half done.
class AwardsDXCCDataSource : public AwardTableController
{
    Q_OBJECT
public:
    explicit AwardsDXCCDataSource(AwardsHost &host, QObject *parent = nullptr);
    ~AwardsDXCCDataSource() override;

    static const Option hideDeletedOption;
    static const Option marathonOption;
    static const Option currentOption;
    static const Option allBandsOption;

    // Starts the list load on a worker thread and returns at once.
    void loadDXCCAwards();
    // The load itself, on the calling thread; false when no list was read.
    bool loadDXCCAwardsNow();
    void fillInDXCCStats(QObject *sender) { fillInAwardStats(sender); }

    // Look-ups for the other parts; any thread, never waiting.
    qint32 getFastDxccStatus(qint32 dxcc) const;
    QString getDXCCName(qint32 dxcc) const;
    std::optional<dxcc_award> getDXCCAwardById(qint32 dxcc) const;
    bool dxccValidForDate(qint32 dxcc, const QDateTime &date) const;
    QImage flagForISO(const QString &entityName) const;
    static QImage emojiImage(const QString &text);
    // Whether the colour emoji font that draws flagForISO's flags is
    // installed; without it the flag comes out as empty boxes.
    static bool emojiFlagsDrawable();

    // The rows last published (for the report and tests).
    std::shared_ptr<const DxccTable> table() const { return m_table.load(); }
    DxccOptions dxccOptions() const;
    static QString allBandsToolTip(bool on);

    // The report in the chosen form to the path, on a worker thread; done
    // gets an error text (empty on success) on the main thread.
    void dxccReport(const QString &path, DxccReport::Form form, std::function<void(const QString &error)> done);
    static QString writeReport(const DxccTable &table, const QString &path, DxccReport::Form form);

    QList<Option> options() const override;
    QList<AwardColumn> columns() const override;
    int shownRowCount() const override;
    void adoptPublishedRows() override;
    QString objectValue(const QString &identifier, int row) const override;
    QVariant imageValue(const QString &identifier, int row) const override;
    QColor textColor(const QString &identifier, int row, bool selected) const override;
    void sortDescriptorsDidChange(const QString &identifier, bool ascending) override;

protected:
    bool refusePass() const override;
    std::optional<PassResult> countLog(const std::optional<QSOList> &snapshot, const AwardSearch &search) override;
    QSet<QString> callsOfShownRow(int row) const override;
    QStringList keyColumns() const override;
    std::pair<int, int> receivedAndSentOfShownRow(int row) const override;
    void applyOption(const Option &option, bool on) override;

private:
    QString listPath() const;
    DxccSortOrder sortOrder() const;

    // The entity list as loaded, uncounted: every pass starts from it.
    PublishedValue<DxccTable> m_list;
    PublishedValue<DxccTable> m_table;
    // The table the model shows (main thread).
    std::shared_ptr<const DxccTable> m_shown = std::make_shared<const DxccTable>();
    mutable QMutex m_optionsMutex;
    DxccOptions m_options;
    DxccSortOrder m_sort;
    mutable QMutex m_flagsMutex;
    mutable QHash<QString, QImage> m_flags;
};
