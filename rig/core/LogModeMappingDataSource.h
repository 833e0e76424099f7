#pragma once

#include "rig/core/ModeMappingControl.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// The operator's table from each radio mode name to the mode written into the
// log ("Data-U" logged as FT8), kept in "mode_mapping.plist" in the data
// folder. The table and the scripting and panel callers edit it on the main
// thread while the radio queue reads it; every change publishes a fresh
// immutable copy of both lists, so a reader on another thread never sees one
// half-edited.
class LogModeMappingDataSource : public QObject, public ModeMappingControl
{
    Q_OBJECT

public:
    struct Services
    {
        // The controller's radio mode names, in native order.
        std::function<QStringList()> radioModes;
        // Whether the radio supports the mode at a 0-based index.
        std::function<bool(int)> radioHasModeIndex;
        std::function<QString()> dataPath;
        // Where older versions kept the file.
        std::function<QString()> logPath;
        // The spot table's mode column shows mapped modes.
        std::function<void()> reloadClusterSpotsData;
    };

    static constexpr const char *fileName = "mode_mapping.plist";
    static constexpr const char *enabledKey = "log_mode_mapping";

    explicit LogModeMappingDataSource(Services services, QObject *parent = nullptr);

    // ModeMappingControl
    void startupModeMapping() override;
    void shutDown() override;
    void setModeMappingCommand(const QString &radioMode, const QString &logMode) override;

    bool saveMapping();
    void loadFactoryMapping();
    // The defaults button: factory mapping, shown and saved.
    void setToDefaults();
    // The checkbox: stored, mirrored, and the spot table redrawn.
    void mappingEnabledChanged(bool on);
    // A cell edit of the log mode column; only rows of supported modes take one.
    bool setLogModeAtRow(int row, const QString &logMode);

    bool mappingEnabled() const { return m_mappingEnabled.load(); }
    bool mappingStarted() const { return m_mappingStarted.load(); }
    void setMappingStarted(bool started) { m_mappingStarted.store(started); }
    QStringList mapping_array() const;
    QStringList native_array() const;

    int nativeModeStringToNum(const QString &name) const;
    QString mappedModeForNativeIndex(int index) const;
    QString mappedModeForString(const QString &radioMode) const;
    int nativeRadioModeForMappedMode(const QString &logMode) const;
    bool radioHasModeIndex(int index) const;

signals:
    // The lists changed: the table reloads.
    void mappingReloaded();
    // The row set last, for the table to select and show.
    void rowSet(int row);
    void mappingEnabledSet(bool on);

private:
    struct Lists
    {
        QStringList native;
        QStringList mapping;
    };
    using ListsPtr = std::shared_ptr<const Lists>;

    ListsPtr lists() const;
    void publish(QStringList native, QStringList mapping);
    QString dataFilePath() const;
    QString existingFilePath() const;
    // The saved mapping, or an empty list (logged) when it cannot be used.
    QStringList readMappingFile(const QString &path, int wanted) const;
    void setAside(const QString &path, const QString &why) const;
    void enableForSetCommand();

    Services m_services;
    mutable std::mutex m_listsMutex; // guards the pointer only; the lists are immutable
    ListsPtr m_lists;
    std::atomic<bool> m_mappingEnabled{false};
    std::atomic<bool> m_mappingStarted{false};
};
