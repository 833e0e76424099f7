#pragma once

#include "records/QSOObject.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

// What the log window's search fields, pop-up and date range ask of a
// contact, read once at the start of a search.
struct LogSearchCriteria
{
    // The call field's text and category (the tag of its menu item).
    QString callText;
    int callCategory = 1;
    // A call-history search: category 1 asks for equal calls.
    bool exactCallSearch = false;
    QString bandText;
    QString modeText;
    QString countryText;
    int countryCategory = 1;
    // The confirmation-filter pop-up's title.
    QString confirmationFilter = QStringLiteral("All");
    bool fuzzyModes = false;
    // The date range: the start of its first day and the end of its last, UTC.
    QDateTime rangeStart;
    QDateTime rangeFinish;
    // Base calls of the program's other users (the last-name text "VLMR").
    std::shared_ptr<const QSet<QString>> registeredUsers;
};

// One log search's test of a contact: the call, band, mode, country and
// confirmation filters, all of which must pass. Built once per search from
// the criteria (texts in upper case, numbers and the mode type read once);
// matches() is then called for every contact of the log.
class LogSearchFilter
{
public:
    // The call field's categories.
    enum CallCategory {
        CallSign = 1,
        FirstName,
        LastName,
        State,
        DxccNumber,
        NotDxccNumber,
        CqZone,
        Itu,
        Iota,
        Sota,
        Pota,
        Wwff,
        GridSquare,
        QslSent,
        QslReceived,
        QslVia,
        Comments,
        RagChew,
        DateRange,
        // The country field's own.
        Country = 1,
        MyCall = 20,
        MyGrid,
        MyRig,
        MySota,
        MyPota,
    };

    explicit LogSearchFilter(const LogSearchCriteria &criteria);

    // Every contact passes: nothing typed, the pop-up on "All" and no date range.
    bool passesEverything() const { return m_passesEverything; }
    bool matches(const QSOObject &qso) const;
    // Whether the call test reads nothing but the contact's call (a call-sign
    // search with text): then callTextPasses tells for a call text what
    // matches() tells of every contact with that call, and a search can
    // test each distinct call once instead of each contact.
    bool testsCallTextOnly() const;
    bool callTextPasses(const QString &call) const;
    // The same for the band: a band typed as text (not a satellite or EME
    // test) reads nothing but the contact's band.
    bool testsBandText() const { return m_bandTest == BandTest::Prefix; }
    bool bandTextPasses(const QString &band) const;
    // This filter without the call and band text tests an index of those
    // fields answers (see testsCallTextOnly, testsBandText): for the
    // contacts an index picked, whose records need not be read again for them.
    LogSearchFilter leftAfterIndex() const;

    // What the search could not read as the operator meant it (letters where
    // a number belongs, a date range that ends before it starts); empty when
    // everything was read.
    QString inputProblem() const { return m_inputProblem; }
    // A date range that ends before it starts: no contact could pass.
    bool rangeReversed() const { return m_rangeReversed; }

    // The confirmation-filter pop-up's titles this filter knows.
    static bool confirmationFilterPasses(const QString &title, const QSOObject &qso);

private:
    enum class BandTest { None, Satellite, NotSatellite, Eme, NotEme, Prefix };

    bool callPasses(const QSOObject &qso) const;
    bool bandPasses(const QSOObject &qso) const;
    bool modePasses(const QSOObject &qso) const;
    bool countryPasses(const QSOObject &qso) const;
    bool datePasses(const QSOObject &qso) const;
    // A category of either field that tests a text field for containing the text.
    static std::optional<QSOObject::TextField> containedField(int category, bool countryField);
    void noteNumber(const QString &text, const QString &what);

    QString m_call;
    int m_callCategory;
    bool m_exactCall;
    int m_callNumber = 0;
    std::optional<QSOObject::TextField> m_callField;
    bool m_callIsFellowUsers = false;
    std::shared_ptr<const QSet<QString>> m_registeredUsers;
    QString m_band;
    BandTest m_bandTest = BandTest::None;
    QString m_mode;
    int m_modeType = 0;
    bool m_fuzzyModes;
    mutable QHash<QString, int> m_modeTypes; // per distinct mode text of the log
    QString m_country;
    int m_countryCategory;
    int m_countryNumber = 0;
    std::optional<QSOObject::TextField> m_countryField;
    QString m_confirmation;
    bool m_confirmationAll;
    qint64 m_rangeStart = 0;
    qint64 m_rangeFinish = -1;
    bool m_rangeReversed = false;
    bool m_passesEverything = false;
    QString m_inputProblem;
};
