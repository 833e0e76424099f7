#pragma once

#include <QString>

// Every folder of the program, set once while the delegate wakes and read
// from any queue afterwards. Nothing else in the program composes these paths.
struct AppFolderPaths
{
    // Debug log.
    QString debugPath;
    QString debugLogFilePath;

    // Log and data folders.
    QString logPath;
    QString dataPath;
    QString bandPlansPath;
    QString adifConfirmationsPath;
    QString adifReportsPath;
    QString notePath;
    QString qslPath;
    QString voiceFilesPath;
    QString snapShotPath;

    // Caches.
    QString dataCachePath;
    QString picPath;
    QString thumbPath;
    QString qrzXMLPath;
    QString qrzCQXMLPath;
    QString tarnlicXMLPath;
    QString hamQTHXMLPath;
    QString hamQTHDXCCPath;
    QString hamCallPath;
    QString earthToolsPath;
    QString geoNamesPath;
    QString appleGeoPath;
    QString darkSkyPath;
    QString openWeatherPath;
    QString weatherOnlinePath;
    QString weatherAPIPath;
    QString clubLogPath;
};
