#pragma once

#include "app/DataFileReloads.h"
#include "app/DataFileUpdater.h"

#include <QString>

// Where the files come from. The maker's base ends with "/" and is followed
// by "vlmrfc_data_files/<name>"; the outside bases are scheme and host only.
struct DataFileSources
{
    QString makerBase;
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

    // With a status callback the run is visible: refreshed files are
    // reported and reloaded at once. Returns the number of files updated.
    int checkForUpdatedFilesThread(const DataFileUpdater::StatusCallback &status = {});

    // Band-plan list lines name files inside the band-plan folder only.
    static bool isPlainFileName(const QString &name);

private:
    struct Run;
    int checkMakerFile(const QString &name, const QString &folder, const DataFileUpdater::StatusCallback &status);
    bool checkMakerFiles(Run &run);
    bool checkBandPlans(Run &run);
    void checkOutsideLists(Run &run);

    DataFileSources m_sources;
    QString m_dataPath;
    QString m_bandPlansPath;
    DataFileReloads &m_host;
    DataFileUpdater m_updater;
};
