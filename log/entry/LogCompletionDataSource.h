#pragma once

#include "records/QSOList.h"
#include "platform/DispatchQueue.h"
#include "platform/DispatchTimer.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CompletionSettings;
class LogCompletionHost;

// The contest helper: the log's contacts whose call begins with the typed
// text ('*' any one character), on a chosen band and since a start time; the
// clocks since the last contact and the last band change and the rate. The
// table model of its tool window. Main thread.
//
// The search never reads the live log: it walks a snapshot of the log's
// search keys, taken on the helper's own queue (where waiting for the log's
// lock harms no one) when the window is shown and after each change of the
// log, and handed to the main thread whole.
class LogCompletionDataSource : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The band pop-up's first two items; the further ones are band names.
    static constexpr int anyBandItem = 0;
    static constexpr int currentBandItem = 1;
    static QStringList bandTitles();

    LogCompletionDataSource(LogCompletionHost &host, CompletionSettings &settings, QObject *parent = nullptr);
    ~LogCompletionDataSource() override;

    // One contact's search keys, copied when the snapshot is taken.
    struct Entry
    {
        QString call;
        QString band;
        qint64 startMSecs = 0;
        QString mode;
        qint32 srx = 0;
        qint32 stx = 0;
        QSORecord qso;
    };
    using Snapshot = std::shared_ptr<const std::vector<Entry>>;
    static Snapshot makeSnapshot(const QSOList &log);
    // Takes a new snapshot on the helper's queue; searches again when it arrives.
    void refreshSnapshot();
    void setSnapshot(Snapshot snapshot);
    bool hasSnapshot() const { return m_snapshot != nullptr; }

    // The window was shown or hidden: the one-second timer runs only while
    // it is visible; showing takes a fresh snapshot.
    void setWindowVisible(bool visible);
    bool windowVisible() const { return m_windowVisible; }
    bool timerRunning() const { return m_timer != nullptr; }

    // A call field changed: the search (window visible, two characters or
    // more, the list switched on).
    void callChanged(const QString &text);
    // The selection rule.
    static bool qsoQualifies(const Entry &entry, const QString &pattern, qint64 startMSecs, int bandIndex,
                             const QString &bandTitle, const QString &currentBand);
    // One tick of the clocks.
    void contestHelperTimer();
    // "%02d:%02d" or, with hours, "%02d:%02d:%02d".
    static QString elapsedText(qint64 seconds);
    // A call clicked in a spot view, taken when the cluster box is on.
    void clusterSpot(const QString &call);

    // The window's controls.
    void setCallText(const QString &text) { m_callText = text; }
    const QString &callText() const { return m_callText; }
    void dupesPrefsChanged(bool displayOn, const QDateTime &start, int bandIndex);
    void nowButtonPushed();
    void clusterButtonChanged(bool on);
    bool displayOn() const;
    bool clusterOn() const;
    int bandIndex() const;
    QDateTime startDate() const { return m_startDate; }
    void setSelectedRow(int row) { m_selectedRow = row; }
    void doubleClick();
    QSORecord safeQSO(int row) const;

    const QString &currentBand() const { return m_currentBand; }
    const QString &skccText() const { return m_skccText; }
    const QString &lastQSOText() const { return m_lastQSOText; }
    const QString &lastBandChangeText() const { return m_lastBandChangeText; }
    const QString &rateText() const { return m_rateText; }
    const QString &bandText() const { return m_bandText; }
    qsizetype listedCount() const { return qsizetype(m_qsoArray.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;
    static QString columnIdentifier(int column);

signals:
    // The texts of the window changed (clocks, band, SKCC, call, start time).
    void displayChanged();

private:
    void sortList();

    LogCompletionHost &m_host;
    CompletionSettings &m_settings;
    DispatchQueuePtr m_snapshotQueue;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    Snapshot m_snapshot;
    bool m_refreshing = false;
    bool m_refreshAgain = false;
    bool m_windowVisible = false;
    DispatchTimerPtr m_timer;
    std::vector<Entry> m_qsoArray;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_selectedRow = -1;
    QDateTime m_startDate;
    QString m_callText;
    QString m_currentBand;
    QString m_skccText;
    QString m_lastQSOText;
    QString m_lastBandChangeText;
    QString m_rateText;
    QString m_bandText;
};
