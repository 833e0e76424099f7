#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The process-wide tables of operating modes and amateur bands: which ADIF modes
// and sub-modes exist, the class of each mode (1 CW, 2 phone, 3 digital), how
// radio, satellite-tracker and SOTA mode names map onto log modes, and the centre
// frequency and number of each band.
//
// They are built once on the main thread before any reader exists and are never
// changed afterwards, so readers on any thread use them without a lock. The
// published instance is reached through an atomic pointer: a reader that runs
// before the build sees no tables and gives its empty answer.
class ModeAndBandTables
{
public:
    // Major mode -> its sub-modes as one ", "-separated text (empty when none).
    QHash<QString, QString> modeDictionary;
    // Keys and values of modeDictionary in one enumeration order: the sub-mode
    // list at index i belongs to the major at index i.
    QStringList allMajorModes;
    QStringList allSubModes;
    QHash<QString, int> modeTypes;
    QHash<QString, QString> nativeModes;
    QHash<QString, QString> sotaModes;
    QHash<QString, QString> satModes;
    QHash<QString, QString> commonModes;
    QHash<QString, int> commonModeTypes;
    QHash<QString, double> bandCenterFrequencies;
    QHash<QString, int> bandNumbers;

    // Sub-mode -> its major, drawn from allSubModes/allMajorModes once so that
    // the frequent sub-mode lookups need no splitting.
    QHash<QString, QString> majorOfSubMode;
    // nativeModes and satModes keyed by upper-cased name, for writers that must
    // recognise a radio or tracker name whatever case it arrives in.
    QHash<QString, QString> nativeModesByUpperName;
    QHash<QString, QString> satModesByUpperName;

    // Builds the tables and publishes them; the tables published before (if
    // any) stay alive, as a reader may still hold them. Main thread only.
    static void build();
    // The published tables, or nullptr before build().
    static const ModeAndBandTables *current();
    // Unpublishes the tables so tests can exercise the not-yet-built answers.
    static void resetForTesting();

private:
    ModeAndBandTables() = default;
    void fillModeTables();
    void fillMappingTables();
    void fillBandTables();
};

// Builds the shared tables; the first step of starting the controllers.
void buildModeAndBandTables();

// Centre frequency in MHz of a band name ("20m" or "20M"); 0.0 when unknown.
double bandToFrequency(const QString &band);
// Band number of a band name; 0 when unknown ("SAT" and "EME" included).
int bandToInteger(const QString &band);

// Mode class: 0 unclassified, 1 CW, 2 phone, 3 digital (unknown modes count as digital).
int mappedModeType(const QString &mode);
// The ADIF major whose sub-mode list holds the upper-cased mode, or "".
QString subADIFMode(const QString &mode);
// The common ADIF mode of the upper-cased mode (USB -> SSB), or "".
QString commonADIFMode(const QString &mode);
// True when the upper-cased mode is an ADIF major mode.
bool majorADIFMode(const QString &mode);
// Log mode of a mode name as a radio reports it (case kept), or "".
QString adifMapNativeModes(const QString &mode);
// Log mode of a satellite-tracker mode name (case kept), or "".
QString adifMapSatModes(const QString &mode);
