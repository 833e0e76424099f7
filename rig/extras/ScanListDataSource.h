#pragma once

#include "rig/extras/MemoryListModel.h"

#include <QString>
#include <cstdint>
#include <functional>

// The scan list: memories with an enabled switch, kept in a keyed archive in
// the log folder. While scanning, a timer tunes the radio to the next enabled
// entry every scan delay, in table order, starting again at the top after the
// last. Entries come from the memory list by drag and drop, or New. Every
// change is saved at once. Main thread.
class ScanListDataSource : public MemoryListModel
{
    Q_OBJECT

public:
    static constexpr const char *fileName = "scan_list_2.plist";
    static constexpr const char *delayKey = "scan_delay";
    static constexpr double minimumDelay = 0.5;
    static constexpr double maximumDelay = 300.0;

    // Starts a repeating timer whose first tick is due at once; answers the
    // call that cancels it.
    using StartTimer = std::function<std::function<void()>(std::uint64_t intervalNs, std::uint64_t leewayNs,
                                                            std::function<void()> tick)>;

    struct Services
    {
        std::function<QString()> logPath;
        std::function<void(double megahertz, const QString &mode)> queueFrequencyAndModeString;
        std::function<void()> beep;
        // A timer on the main queue unless a test hands in its own.
        StartTimer startTimer;
    };

    explicit ScanListDataSource(Services services, QObject *parent = nullptr);
    ~ScanListDataSource() override;

    void startScanListController();
    void saveScanList();
    // One step of the scan.
    void scanTimer();

    bool scanning() const { return m_scanning; }
    int scanIndex() const { return m_scanIndex; }
    double scanDelay() const { return m_delay; }
    // The delay field's text as stored.
    QString delayText() const { return m_delayText; }

    // ---- Actions ----
    void doScan(bool on);
    // The delay field's new text; answers the text the field shows (the
    // value brought into 0.5 ... 300 s).
    QString delayChanged(const QString &text);
    void doInsert();
    void doDelete(const QList<int> &selectedRows);
    void doTune(int clickedRow, int selectedRow);
    // A dragged memory inserted as a copy at the row (the end for -1);
    // false, with a log line, when the data holds no memory.
    bool acceptDrop(const QMimeData *data, int row);

    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

signals:
    void scanningChanged(bool scanning);
    // The scan tuned this row: the table selects it alone.
    void rowTuned(int row);

protected:
    void listChanged() override { saveScanList(); }

private:
    QString archivePath() const;
    void tune(const MemoryObject &memory);
    void startTimer();
    void stopTimer();

    Services m_services;
    bool m_scanning = false;
    int m_scanIndex = 0;
    double m_delay = minimumDelay;
    QString m_delayText;
    std::function<void()> m_cancelTimer;
};
