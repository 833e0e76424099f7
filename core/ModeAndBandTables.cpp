/*
 * Turns constant lists of modes and bands into hash tables and answers lookups on them from any
 * thread without a lock. A build fills a new table set in private, hands it to a list that keeps
 * it until the process ends, and then publishes its address through an atomic pointer. Each lookup
 * loads that pointer first or right after an empty-input check, and logs and returns a fallback
 * when nothing has been published, so the build must run before lookups can give real answers.
 * Classifying a mode chains several of the other lookups.
 */
#include "core/ModeAndBandTables.h"

#include "platform/DebugLog.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Null until the first build and again after a test reset, so every reader has to check it.
std::atomic<const ModeAndBandTables *> publishedTables{nullptr};

// Every table ever built stays here until the process ends: readers hold plain
// pointers without a lock, so a table must outlive any reader that found it.
std::vector<std::unique_ptr<const ModeAndBandTables>> &builtTables()
{
    static std::vector<std::unique_ptr<const ModeAndBandTables>> tables;
    return tables;
}
// Guards the list of owned tables against concurrent builds; lookups never take it.
std::mutex builtTablesMutex;

const ModeAndBandTables *tables()
{
    // Acquire pairs with the release store in build(): a reader that sees the pointer also sees
    // the filled tables behind it.
    return publishedTables.load(std::memory_order_acquire);
}

// Whether a band or mode name must be upper-cased to be a table key. Names
// come upper-case from the band plan and the radio on every spot: those are
// looked up as they are, without the case mapping's own scan and a copy.
bool needsUpperCase(const QString &name)
{
    // Characters beyond ASCII count as needing the mapping, since their case is not examined here.
    // "20M" gives false, "20m" true.
    for (QChar c : name)
        if (c.unicode() >= 0x80 || (c >= u'a' && c <= u'z'))
            return true;
    return false;
}

struct ModeRow
{
    const char *major;
    // Separated by ", " and empty when there are none. Names must be upper-case, because lookups
    // upper-case the text they are asked for; a lower-case entry would never be found.
    const char *subModes;
};

// The ADIF mode enumeration: each major with its sub-modes.
constexpr ModeRow adifModes[] = {
    {"AM", ""},
    {"ARDOP", ""},
    {"ATV", ""},
    {"CHIP", "CHIP64, CHIP128"},
    {"CLO", ""},
    {"CONTESTI", ""},
    {"CW", "PCW"},
    {"DIGITALVOICE", "C4FM, DMR, DSTAR, FREEDV, M17"},
    {"DOMINO", "DOM-M, DOM4, DOM5, DOM8, DOM11, DOM16, DOM22, DOM44, DOM88, DOMINOEX, DOMINOF"},
    {"DYNAMIC", "FREEDATA, VARA HF, VARA SATELLITE, VARA FM 1200, VARA FM 9600"},
    {"FAX", ""},
    {"FM", ""},
    {"FSK", "FSKH245, FSKH105, SCAMP_FAST, SCAMP_SLOW, SCAMP_VSLOW"},
    {"FSK441", ""},
    {"FT8", ""},
    {"HELL", "FMHELL, FSKHELL, HELL80, HELLX5, HELLX9, HFSK, PSKHELL, SLOWHELL"},
    {"ISCAT", "ISCAT-A, ISCAT-B"},
    {"JT4", "JT4A, JT4B, JT4C, JT4D, JT4E, JT4F, JT4G"},
    {"JT6M", ""},
    {"JT9", "JT9-1, JT9-2, JT9-5, JT9-10, JT9-30, JT9A, JT9B, JT9C, JT9D, JT9E, JT9E FAST, JT9F, "
            "JT9F FAST, JT9G, JT9G FAST, JT9H, JT9H FAST"},
    {"JT44", ""},
    {"JT65", "JT65A, JT65B, JT65B2, JT65C, JT65C2"},
    {"MFSK", "FSQCALL, FST4, FST4W, FT2, FT4, JS8, JTMS, MFSK4, MFSK8, MFSK11, MFSK16, MFSK22, "
             "MFSK31, MFSK32, MFSK64, MFSK64L, MFSK128, MFSK128L, Q65"},
    {"MSK144", ""},
    {"MT63", ""},
    {"MTONE", "SCAMP_OO, SCAMP_OO_SLW"},
    {"OFDM", "RIBBIT_PIX, RIBBIT_SMS"},
    {"OLIVIA", "OLIVIA 4/125, OLIVIA 4/250, OLIVIA 8/250, OLIVIA 8/500, OLIVIA 16/500, "
               "OLIVIA 16/1000, OLIVIA 32/1000"},
    {"OPERA", "OPERA-BEACON, OPERA-QSO"},
    {"PAC", "PAC2, PAC3, PAC4"},
    {"PAX", "PAX2"},
    {"PKT", ""},
    {"PSK", "8PSK125, 8PSK125F, 8PSK125FL, 8PSK250, 8PSK250F, 8PSK250FL, 8PSK500, 8PSK500F, "
            "8PSK1000, 8PSK1000F, 8PSK1200F, FSK31, PSK10, PSK31, PSK63, PSK63F, PSK63RC4, "
            "PSK63RC5, PSK63RC10, PSK63RC20, PSK63RC32, PSK125, PSK125C12, PSK125R, PSK125RC10, "
            "PSK125RC12, PSK125RC16, PSK125RC4, PSK125RC5, PSK250, PSK250C6, PSK250R, PSK250RC2, "
            "PSK250RC3, PSK250RC5, PSK250RC6, PSK250RC7, PSK500, PSK500C2, PSK500C4, PSK500R, "
            "PSK500RC2, PSK500RC3, PSK500RC4, PSK800C2, PSK800RC2, PSK1000, PSK1000C2, PSK1000R, "
            "PSK1000RC2, PSKAM10, PSKAM31, PSKAM50, PSKFEC31, QPSK31, QPSK63, QPSK125, QPSK250, "
            "QPSK500, SIM31"},
    {"PSK2K", ""},
    {"Q15", ""},
    {"QRA64", "QRA64A, QRA64B, QRA64C, QRA64D, QRA64E"},
    {"ROS", "ROS-EME, ROS-HF, ROS-MF"},
    {"RTTY", "ASCI"},
    {"RTTYM", ""},
    {"SSB", "LSB, USB"},
    {"SSTV", ""},
    {"T10", ""},
    {"THOR", "THOR-M, THOR4, THOR5, THOR8, THOR11, THOR16, THOR22, THOR25X4, THOR50X1, "
             "THOR50X2, THOR100"},
    {"THRB", "THRBX, THRBX1, THRBX2, THRBX4, THROB1, THROB2, THROB4"},
    {"TOR", "AMTORFEC, GTOR, NAVTEX, SITORB"},
    {"V4", ""},
    {"VOI", ""},
    {"WINMOR", ""},
    {"WSPR", ""},
};

struct TypeRow
{
    // 1 is CW, 2 phone and 3 digital; 0 is left free to mean unclassified. The RST rule in
    // LogFieldRules depends on the 2.
    int type;
    const char *modes; // ", "-separated
};

const TypeRow adifModeTypes[] = {
    {1, "CW"},
    {2, "AM, C4FM, DIGITALVOICE, DSTAR, FM, SSB, SSTV, VOI"},
    {3, "ARDOP, ATV, CHIP, CLO, CONTESTI, DOMINO, FAX, FSK, FSK441, FT8, HELL, ISCAT, JT4, "
        "JT6M, JT9, JT44, JT65, MFSK, MSK144, MT63, MTONE, OLIVIA, OPERA, PAC, PAX, PKT, PSK, "
        "PSK2K, Q15, QRA64, ROS, RTTY, RTTYM, T10, THOR, THRB, TOR, V4, WINMOR, WSPR"},
};

// Consulted before the other tables, so an entry here overrides them: "USB-D" is 3, although the
// radio list would map it to SSB and thus to 2.
const TypeRow commonTypes[] = {
    {1, "CW"},
    {2, "SSB, LSB, USB, AM, FM, PHONE"},
    {3, "USB-D, DATA-U, DATA, PKT-U, DIGITAL, RTTY, FT2, FT4, FT8"},
};

struct MappingRow
{
    const char *target;
    const char *names; // ", "-separated
};

// Spelling and case are those matched by adifMapNativeModes. The targets are not listed as names,
// so asking for "CW" finds nothing while "CW-R" finds CW.
const MappingRow radioModes[] = {
    {"CW", "CW-R, CW Wide, CW Narrow, UCW, LCW"},
    {"SSB", "LSB-D, LSB-D2, LSB-D3, LSB Sync, USB-D, USB-D2, USB-D3, USB Sync"},
    {"FM", "FM-D, FM-D2, FM-D3, FM Wide, FM Narrow"},
    {"AM", "AM-D, AM-D2, AM-D3, AM Wide, AM Narrow, AM Sync"},
    {"PKT", "Digital, Packet, PKT-FM, PKT-U, PKT-L, Data, Data-R, Data-L, Data-U, Data-FM"},
    {"RTTY", "FSK, FSK-R, RTTY-R, RTTY-L, RTTY-U"},
    {"PSK", "PSK-R"},
    {"DIGITALVOICE", "DV"},
    {"FREEDV", "FDV"},
};

// Differs from the radio list in its targets: RTTY, PSK-R and the packet names all become Data
// here, and the plain sidebands are listed as well.
const MappingRow sotaCategories[] = {
    {"CW", "CW-R, CW Wide, CW Narrow, UCW, LCW"},
    {"SSB", "LSB-D, LSB-D2, LSB-D3, LSB Sync, USB-D, USB-D2, USB-D3, USB Sync, LSB, USB"},
    {"FM", "FM-D, FM-D2, FM-D3, FM Wide, FM Narrow"},
    {"AM", "AM-D, AM-D2, AM-D3, AM Wide, AM Narrow, AM Sync"},
    {"Data", "Digital, FSK, FSK-R, RTTY-R, RTTY-L, RTTY-U, Packet, PKT-FM, PKT-U, PKT-L, "
             "Data-R, Data-L, Data-U, Data-FM, PSK-R, RTTY, FT2, FT4, FT8, FST4, PSK41, WSPR"},
    {"DV", "P25, C4FM, FDV"},
};

const MappingRow trackerModes[] = {
    {"FM", "REPEATER, J_FM, SIMP_FM, SIMP_FMD, B_FM, B_FMN, JD_MIX, WIDE_FM, T_CW, J_EXP"},
    {"DV", "RPT_DVM, B_DVM"},
    {"SSB", "JA_SSB, B_SSB, A_SSB, T_SSB, SIMP_SSB, SIMP_SSBD"},
    {"CW", "JA_CW, B_CW, A_CW, Beacon"},
    {"AM", "SIMP_AM"},
    {"DATA", "PACKET, PACKET_DUP, PACKET_DUPD"},
};

// Modes map to themselves too, so that a found entry is itself the sign of a common mode; FT8, for
// one, finds nothing.
const MappingRow commonModeNames[] = {
    {"SSB", "SSB, LSB, USB"},
    {"CW", "CW"},
    {"RTTY", "RTTY"},
    {"AM", "AM"},
    {"FM", "FM"},
};

struct BandRow
{
    // Upper-case, as the lookups upper-case their input. No row has the number or frequency 0,
    // which stands for an unknown band.
    const char *name;
    double centreMHz;
    int number;
};

const BandRow bands[] = {
    {"160M", 1.85, 2},     {"80M", 3.6, 5},       {"60M", 5.3465, 6},    {"40M", 7.04, 9},
    {"30M", 10.14, 10},    {"20M", 14.1, 12},     {"17M", 18.11, 14},    {"15M", 21.15, 16},
    {"12M", 24.93, 18},    {"10M", 28.2, 20},     {"6M", 50.1, 22},      {"4M", 70.025, 23},
    {"2M", 144.1, 24},     {"1.25M", 222.4, 25},  {"70CM", 432.1, 26},   {"23CM", 1240.0, 28},
    {"13CM", 2390.0, 29},  {"11CM", 2400.0, 30},  {"3CM", 10250.0, 31},
};

// The blank belongs to the separator: without it "CHIP64, CHIP128" would yield a second name with
// a leading blank that no lookup matches. Blanks inside a name, as in "VARA HF", survive.
const QString listSeparator = QStringLiteral(", ");

QStringList splitList(const char *list)
{
    return QString::fromLatin1(list).split(listSeparator, Qt::SkipEmptyParts);
}

// Taking the rows by reference to a deduced type keeps the array's length, which the range loop
// needs.
template<typename Rows>
QHash<QString, int> typeTable(const Rows &rows)
{
    QHash<QString, int> table;
    for (const TypeRow &row : rows) {
        for (const QString &mode : splitList(row.modes))
            table.insert(mode, row.type);
    }
    return table;
}

template<typename Rows>
QHash<QString, QString> mappingTable(const Rows &rows)
{
    QHash<QString, QString> table;
    for (const MappingRow &row : rows) {
        const QString target = QString::fromLatin1(row.target);
        for (const QString &name : splitList(row.names))
            table.insert(name, target);
    }
    return table;
}

// Lets a name be found whatever its case: "CW Wide" becomes "CW WIDE". Two names differing just in
// case would collapse into one, with hash order deciding whose target stays, so the source lists
// must not contain such pairs.
QHash<QString, QString> keyedByUpperName(const QHash<QString, QString> &table)
{
    QHash<QString, QString> byUpperName;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        byUpperName.insert(it.key().toUpper(), it.value());
    return byUpperName;
}

int typeOfMode(const ModeAndBandTables &t, const QString &mode)
{
    return t.modeTypes.value(mode, 0);
}

} // namespace

void ModeAndBandTables::fillModeTables()
{
    for (const ModeRow &row : adifModes)
        modeDictionary.insert(QString::fromLatin1(row.major), QString::fromLatin1(row.subModes));
    // Both lists grow in step, so the same index in each belongs to one major; the loop below
    // relies on that.
    for (auto it = modeDictionary.cbegin(); it != modeDictionary.cend(); ++it) {
        allMajorModes.append(it.key());
        allSubModes.append(it.value());
    }
    for (qsizetype i = 0; i < allSubModes.size(); ++i) {
        // Skipping empty parts matters for majors without sub-modes: their empty text must give no
        // names rather than one empty name.
        const QStringList parts = allSubModes.at(i).split(listSeparator, Qt::SkipEmptyParts);
        for (const QString &subMode : parts) {
            // The first major met keeps a sub-mode, so a name listed twice would depend on the
            // dictionary's order.
            if (!majorOfSubMode.contains(subMode))
                majorOfSubMode.insert(subMode, allMajorModes.at(i));
        }
    }
    modeTypes = typeTable(adifModeTypes);
}

void ModeAndBandTables::fillMappingTables()
{
    nativeModes = mappingTable(radioModes);
    sotaModes = mappingTable(sotaCategories);
    satModes = mappingTable(trackerModes);
    commonModes = mappingTable(commonModeNames);
    commonModeTypes = typeTable(commonTypes);
    // Derived from the tables filled above, so these two lines must stay after them.
    nativeModesByUpperName = keyedByUpperName(nativeModes);
    satModesByUpperName = keyedByUpperName(satModes);
}

void ModeAndBandTables::fillBandTables()
{
    for (const BandRow &row : bands) {
        bandCenterFrequencies.insert(QString::fromLatin1(row.name), row.centreMHz);
        bandNumbers.insert(QString::fromLatin1(row.name), row.number);
    }
}

void ModeAndBandTables::build()
{
    std::unique_ptr<ModeAndBandTables> fresh(new ModeAndBandTables);
    fresh->fillModeTables();
    fresh->fillMappingTables();
    fresh->fillBandTables();
    // Taken now because the move into the list below leaves fresh empty.
    const ModeAndBandTables *published = fresh.get();
    {
        std::lock_guard<std::mutex> guard(builtTablesMutex);
        builtTables().push_back(std::move(fresh));
    }
    // Comes last, once the tables are complete and owned. A second build simply replaces the
    // pointer; readers still holding the earlier table can go on using it.
    publishedTables.store(published, std::memory_order_release);
}

const ModeAndBandTables *ModeAndBandTables::current()
{
    return tables();
}

void ModeAndBandTables::resetForTesting()
{
    // Withdraws the pointer but frees nothing, so addresses handed out earlier stay valid.
    publishedTables.store(nullptr, std::memory_order_release);
}

void buildModeAndBandTables()
{
    ModeAndBandTables::build();
}

double bandToFrequency(const QString &band)
{
    const ModeAndBandTables *t = tables();
    if (!t) {
        debugLog(QStringLiteral("bandToFrequency:not initioalized"));
        return 0.0;
    }
    if (band.isEmpty())
        return 0.0;
    // Any case is accepted: "20m" gives 14.1 MHz, an unknown band 0.0.
    return t->bandCenterFrequencies.value(band.toUpper(), 0.0);
}

int bandToInteger(const QString &band)
{
    const ModeAndBandTables *t = tables();
    if (!t) {
        debugLog(QStringLiteral("bandToInteger:not initioalized"));
        return 0;
    }
    if (band.isEmpty())
        return 0;
    // Same answer either way, 12 for "20M" and "20m"; the first form avoids building a copy.
    return needsUpperCase(band) ? t->bandNumbers.value(band.toUpper(), 0) : t->bandNumbers.value(band, 0);
}

int mappedModeType(const QString &mode)
{
    if (mode.isEmpty())
        return 0;
    const ModeAndBandTables *t = tables();
    if (!t) {
        debugLog(QStringLiteral("mappedModeType:modeTypes not initialized"));
        return 0;
    }
    const QString upperCopy = needsUpperCase(mode) ? mode.toUpper() : QString();
    // A null copy marks a name that was already a key, so the reference binds to the argument
    // itself and no string is made.
    const QString &upper = upperCopy.isNull() ? mode : upperCopy;
    // The order of the steps decides the result: common names, ADIF majors, sub-modes, radio
    // names, then satellite names. "PSK31" passes the first two, is found as a sub-mode of PSK and
    // gets 3.
    if (auto it = t->commonModeTypes.constFind(upper); it != t->commonModeTypes.cend())
        return it.value();
    if (auto it = t->modeTypes.constFind(upper); it != t->modeTypes.cend())
        return it.value();
    // The lookups below give the class of the mode a name stands for; a target
    // without a class of its own (DV, FREEDV, DYNAMIC, OFDM) stays unclassified.
    if (const QString major = subADIFMode(upper); !major.isEmpty())
        return typeOfMode(*t, major);
    // The original spelling goes in here and below, not the upper-cased one, because these tables
    // hold mixed-case keys: "CW Wide" leads to CW and 1, "Beacon" to CW by way of the satellite
    // list.
    if (const QString logMode = adifMapNativeModes(mode); !logMode.isEmpty())
        return typeOfMode(*t, logMode);
    if (const QString logMode = adifMapSatModes(mode); !logMode.isEmpty())
        return typeOfMode(*t, logMode);
    // A name that no table knows is taken for one of the many digital modes.
    return 3;
}

QString subADIFMode(const QString &mode)
{
    const ModeAndBandTables *t = tables();
    if (!t) {
        debugLog(QStringLiteral("subADIFMode:not initialized"));
        return QString();
    }
    if (mode.isEmpty())
        return QString();
    // "psk31" gives PSK; a major such as "PSK" gives an empty text, as does an unknown name.
    return t->majorOfSubMode.value(mode.toUpper());
}

QString commonADIFMode(const QString &mode)
{
    const ModeAndBandTables *t = tables();
    if (!t) {
        debugLog(QStringLiteral("commonADIFMode:modeDictionary not initialized"));
        return QString();
    }
    if (mode.isEmpty())
        return QString();
    return t->commonModes.value(mode.toUpper());
}

bool majorADIFMode(const QString &mode)
{
    const ModeAndBandTables *t = tables();
    if (!t) {
        debugLog(QStringLiteral("majorADIFMode:modeDictionary not initialized"));
        return false;
    }
    if (mode.isEmpty())
        return false;
    // True for majors alone: "ft8" passes, while "FT4" fails because it is listed under MFSK.
    return t->modeDictionary.contains(mode.toUpper());
}

QString adifMapNativeModes(const QString &mode)
{
    const ModeAndBandTables *t = tables();
    if (!t) {
        debugLog(QStringLiteral("adifMapNativeModes:nativeModes not initialized"));
        // Before the build the name comes back unchanged, whereas afterwards an unknown name gives
        // an empty text. A non-empty result proves a mapping only once the tables exist.
        return mode;
    }
    if (mode.isEmpty())
        return mode;
    return t->nativeModes.value(mode);
}

QString adifMapSatModes(const QString &mode)
{
    const ModeAndBandTables *t = tables();
    if (!t) {
        debugLog(QStringLiteral("adifMapSatModes:nativeModes not initialized"));
        return mode;
    }
    if (mode.isEmpty())
        return mode;
    // Case matters: "Beacon" gives CW, "BEACON" an empty text.
    return t->satModes.value(mode);
}
