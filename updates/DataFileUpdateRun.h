#pragma once

#include "updates/DataFileReloads.h"
#include "updates/DataFileUpdater.h"
#include "updates/UpdateProgress.h"

#include <QString>
#include <QStringList>

// Where the files come from. The maker's base ends with "/" and is followed
// by "vlmrfc_data_files/<name>"; the outside bases are scheme and host only.
// Each is a setting, so a test or a mirror can stand in for the real server.
struct DataFileSources
{
    static constexpr const char *defaultMakerBase = "https://www.quenbrysoftware.com/";

    QString makerBase = QString::fromLatin1(defaultMakerBase);
    QString lotwBase = QStringLiteral("https://lotw.arrl.org");
    QString skccBase = QStringLiteral("https://www.skccgroup.com");
    QString eqslBase = QStringLiteral("https://www.eqsl.cc");
    QString scpBase = QStringLiteral("https://www.supercheckpartial.com");
};

// One walk over the reference-data files: the maker's copies, the band
// plans, then the four outside lists with the maker's copy as fallback.
// Blocks its thread for every request (meant for the serial update queue).
class DataFileUpdateRun
{
public:
    DataFileUpdateRun(DataFileSources sources, QString dataPath, QString bandPlansPath, DataFileReloads &host,
                      DataFileUpdater updater = DataFileUpdater());

    // With a progress panel the run is visible: the panel shows while it
    // runs, refreshed files are reported and reloaded at once, and the panel
    // hides a little after the end. Without one the run is silent. Returns
    // the number of files updated.
    int checkForUpdatedFilesThread(UpdateProgress *progress = nullptr);

    // Band-plan list lines name files inside the band-plan folder only.
    static bool isPlainFileName(const QString &name);
    // A band plan: a plain name ending in ".dat".
    static bool isBandPlanFileName(const QString &name);

    // The files of the last run that no server answered for (the maker's
    // file that ended its list, outside lists left without a copy), so a run
    // the user asked for can say what failed.
    QStringList failedFiles() const { return m_failedFiles; }

private:
    struct Run;
    int checkMakerFile(const QString &name, const QString &folder, const Run &run);
    bool checkMakerFiles(Run &run);
    bool checkBandPlans(Run &run);
    void checkOutsideLists(Run &run);
    void finishVisibleRun(const Run &run);

    DataFileSources m_sources;
    QString m_dataPath;
    QString m_bandPlansPath;
    DataFileReloads &m_host;
    DataFileUpdater m_updater;
    QStringList m_failedFiles;
};
