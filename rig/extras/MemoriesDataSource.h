#pragma once

#include "rig/extras/MemoryListModel.h"

#include <QString>
#include <functional>

// The memory channel list: the table of the memory file in use, its edits
// saved at once into that file, and the tune of a row through the program's
// queued tune. On first use the shipped default list is copied into the log
// folder as the operator's own file. Main thread.
class MemoriesDataSource : public MemoryListModel
{
    Q_OBJECT

public:
    static constexpr const char *pathKey = "memories_path";
    static constexpr const char *persistOrderKey = "persist_memories_order";
    static constexpr const char *defaultFileName = "memories.dat";
    static constexpr const char *operatorFileName = "master_memories_list.dat";

    struct Services
    {
        std::function<QString()> logPath;
        std::function<QString()> dataPath;
        // The folder of the files shipped with the program.
        QString shippedDataFilesPath;
        std::function<void(double megahertz, const QString &mode)> queueFrequencyAndModeString;
        std::function<void()> beep;
    };

    explicit MemoriesDataSource(Services services, QObject *parent = nullptr);

    void startMemoriesController();

    QString masterListPath() const { return m_masterListPath; }
    // The path the path field shows: the file last read.
    QString shownPath() const { return m_shownPath; }

    void loadMemories();
    void saveMemories();

    // ---- Actions ----
    // A new memory at the selected row (row 0 without one); answers its row.
    int doInsert(int selectedRow);
    void doDelete(const QList<int> &selectedRows);
    // Tunes the clicked row, else the selected one (-1 for none).
    void tuneIt(int clickedRow, int selectedRow);
    void loadDefaults();
    // The chosen file becomes the file edits are saved into.
    void loadMemoryFile(const QString &path);

signals:
    void shownPathChanged(const QString &path);

protected:
    void listChanged() override { saveMemories(); }

private:
    QString shippedDefaultPath() const;
    QString operatorListPath() const;
    void beep() const;

    Services m_services;
    QString m_masterListPath;
    QString m_shownPath;
};
