/*
 * Writes log check reports into memory and compares their text with what an operator should see.
 * Contacts are built from one fixed valid base that a case alters, and the lookups for entities,
 * islands, summits and parks are passed in as functions, so most tests need no reference data. The
 * last test instead loads the shipped prefix list through a small host class and takes the entity
 * names from it. Report path, report time and contact time are constants, which lets whole lines
 * be compared exactly.
 */
#include "log/commands/LogCheckReport.h"
#include "core/ModeAndBandTables.h"
#include "records/QSOObject.h"
#include "reference/QBDXCCController.h"
#include "reference/ReferenceDataHost.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QBuffer>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The callback runs last, so a case can overwrite the defaults, for instance clear the mode. Call
// and time reappear in every finding line, so changing them here changes the expected texts.
QSORecord contact(const QString &call, const std::function<void(QSOObject &)> &fill)
{
    QSOObject qso;
    qso.setCall(call);
    qso.setMode(QStringLiteral("CW"));
    qso.setQso_done(QDateTime(QDate(2024, 5, 1), QTime(17, 3, 0), QTimeZone::utc()));
    fill(qso);
    return makeQSORecord(std::move(qso));
}

// The prefix list as the program ships it, read from the source tree.
class ShippedPrefixList : public ReferenceDataHost
{
public:
    ShippedPrefixList()
        : m_folder(TestEnvironment::makeTempDir(QStringLiteral("log-check-entities")))
        , m_service(this)
    {
    }

    // Loading runs on the controller's own queue. Without the drain, a snapshot taken right after
    // this call could still lack the entities; service() returns the same controller without
    // loading anything.
    QBDXCCController &load()
    {
        m_service.loadDxccs();
        m_service.queue(QBDXCCController::LoaderQueue::Dxcc)->drain(TestWait::limit);
        return m_service;
    }
    QBDXCCController &service() { return m_service; }

    QString dataPath() const override { return m_folder; }
    // Only the shipped files come from the source tree. The data and cache paths point to a
    // temporary folder, which keeps a user's own data out of the result.
    QString shippedDataFilesPath() const override { return TestEnvironment::sourceDir() + "/data_files"; }
    QString dataCachePath() const override { return m_folder; }

private:
    // Must stay declared before m_service, which is given this object while it is being
    // constructed and may ask for the paths at once.
    QString m_folder;
    QBDXCCController m_service;
};

QString writeReport(const QSOList &qsos, const LogCheckReport::Sources &sources)
{
    // The mode tables have to exist before the report is written, as the mode check needs them to
    // tell CW from an unknown mode.
    buildModeAndBandTables();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    LogCheckReport::write(buffer, qsos, QStringLiteral("/logs/log check report.txt"),
                          QDateTime(QDate(2024, 5, 2), QTime(8, 0, 0), QTimeZone::utc()), sources);
    return QString::fromUtf8(buffer.data());
}

QString report(const QSOList &qsos)
{
    LogCheckReport::Sources sources;
    // Names 291 as the United States and every other number as Canada. Even -3 would get a name,
    // so the "is invalid DXCC" finding cannot stem from a missing name here.
    sources.dxccName = [](int dxcc) {
        return dxcc == 291 ? QStringLiteral("United States of America") : QStringLiteral("Canada");
    };
    sources.iotaExists = [](const QString &reference) { return reference == QStringLiteral("EU-005"); };
    sources.summitExists = [](const QString &reference) { return reference == QStringLiteral("W7W/KG-001"); };
    sources.parkExists = [](const QString &reference) { return reference == QStringLiteral("K-0001"); };
    return writeReport(qsos, sources);
}

// The inner function captures by reference, which works because contact calls it before returning
// and does not keep it.
QSORecord entityContact(const QString &call, int dxcc, const QString &name)
{
    return contact(call, [&](QSOObject &qso) {
        qso.setDxcc_id(dxcc);
        qso.setDxcc_country(name);
    });
}

// Keeps only the lines that report a contact. Titles, rules and the header start differently, so
// an empty list means that no check found anything.
QStringList findings(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Call:")))
            lines.append(line);
    return lines;
}

} // namespace

TEST(LogCheckReport, HeaderNineSectionsInOrderAndClosingRule)
{
    const QString text = report({});
    const QString rule(67, QLatin1Char('-'));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Log Check 0 QSOs on 2024-05-02 08:00:00 +0000\n"
                                               "Report: /logs/log check report.txt\n\n")
                                + rule + QStringLiteral("\nMode Check:\n") + rule + QStringLiteral("\n")));
    const QStringList titles = {"Mode Check:", "DXCC name Check:", "US State Abbreviation Check:", "CQ Zone Check:",
                                "ITU Zone Check:", "IOTA Reference Check:", "SOTA Reference Check:",
                                "POTA Reference Check:", "Grid Check:"};
    // Each search starts where the last title was found, so a title out of order is missed just
    // like an absent one: indexOf gives -1 and the comparison fails.
    qsizetype at = 0;
    for (const QString &title : titles) {
        const qsizetype found = text.indexOf(QStringLiteral("\n") + title + QStringLiteral("\n"), at);
        EXPECT_GT(found, at) << title.toStdString();
        at = found;
    }
    // The last section is empty too, so its rule and blank line are followed directly by the
    // closing rule.
    EXPECT_TRUE(text.endsWith(QStringLiteral("Grid Check:\n") + rule + QStringLiteral("\n\n") + rule + QStringLiteral("\n\n")));
}

TEST(LogCheckReport, EachFindingAsTheOperatorReadsIt)
{
    struct Case
    {
        const char *name;
        std::function<void(QSOObject &)> fill;
        QString expected; // empty: no finding
    };
    const QString at = QStringLiteral("Call:K1ABC Date:2024-05-01 17:03:00 +0000 ");
    // Each case breaks one thing and keeps the rest valid; the state cases, for example, also set
    // the matching country name, or the name check would add a second line. The state ZZ is
    // reported for entity 291 but ignored for entity 1. Entity names are compared without regard
    // to case, and a contact with no entity number may carry any name. CQ zone 41 is just beyond
    // the highest zone, 40, while ITU zone 90 still passes.
    const std::vector<Case> cases = {
        {"empty mode", [](QSOObject &q) { q.setMode(QString()); }, at + QStringLiteral("Unrecognized Mode:")},
        {"unknown mode", [](QSOObject &q) { q.setMode(QStringLiteral("WOBBLE")); }, at + QStringLiteral("Unrecognized Mode:WOBBLE")},
        {"state ZZ in 291", [](QSOObject &q) { q.setDxcc_id(291); q.setDxcc_country(QStringLiteral("United States of America")); q.setState(QStringLiteral("ZZ")); },
         at + QStringLiteral("Invalid State Abbreviation:ZZ for dxcc:291")},
        {"state ZZ in entity 1 not checked", [](QSOObject &q) { q.setDxcc_id(1); q.setDxcc_country(QStringLiteral("Canada")); q.setState(QStringLiteral("ZZ")); }, QString()},
        {"name differing in case", [](QSOObject &q) { q.setDxcc_id(291); q.setDxcc_country(QStringLiteral("UNITED STATES OF AMERICA")); }, QString()},
        {"wrong name", [](QSOObject &q) { q.setDxcc_id(1); q.setDxcc_country(QStringLiteral("Canadia")); },
         at + QStringLiteral("DXCC 1 name:Canadia, should be Canada")},
        {"negative entity", [](QSOObject &q) { q.setDxcc_id(-3); q.setDxcc_country(QStringLiteral("X")); },
         at + QStringLiteral("DXCC -3 name:X, is invalid DXCC")},
        {"entity 0 not named", [](QSOObject &q) { q.setDxcc_country(QStringLiteral("Anything")); }, QString()},
        {"cq zone", [](QSOObject &q) { q.setCq_zone(QStringLiteral("41")); }, at + QStringLiteral("Invalid CQ Zone:41")},
        {"itu zone", [](QSOObject &q) { q.setItu(QStringLiteral("x")); }, at + QStringLiteral("Invalid ITU Zone:x")},
        {"good zones", [](QSOObject &q) { q.setCq_zone(QStringLiteral("5")); q.setItu(QStringLiteral("90")); }, QString()},
        {"iota", [](QSOObject &q) { q.setIota(QStringLiteral("EU-999")); }, at + QStringLiteral("Invalid IOTA Ref:EU-999")},
        {"sota", [](QSOObject &q) { q.setSota(QStringLiteral("W7W/XX-999")); }, at + QStringLiteral("Invalid SOTA Ref:W7W/XX-999")},
        {"pota", [](QSOObject &q) { q.setPota(QStringLiteral("K-99999")); }, at + QStringLiteral("Invalid POTA Ref:K-99999")},
        {"known references", [](QSOObject &q) { q.setIota(QStringLiteral("EU-005")); q.setSota(QStringLiteral("W7W/KG-001")); q.setPota(QStringLiteral("K-0001")); }, QString()},
        {"grid", [](QSOObject &q) { q.setGrid(QStringLiteral("ZZ99")); }, at + QStringLiteral("Invalid Grid:ZZ99")},
        {"good grid", [](QSOObject &q) { q.setGrid(QStringLiteral("FN42ab")); }, QString()},
    };
    for (const Case &c : cases) {
        const QString text = report({contact(QStringLiteral("K1ABC"), c.fill)});
        const QStringList lines = findings(text);
        if (c.expected.isEmpty())
            EXPECT_TRUE(lines.isEmpty()) << c.name << ": " << lines.join(QLatin1Char('|')).toStdString();
        else
            EXPECT_EQ(lines, QStringList{c.expected}) << c.name;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Log Check 1 QSOs on "))) << c.name;
    }
}

// Contacts named as the shipped prefix list names their entities are not
// reported; only the one whose stored name differs is. Before the list is
// loaded the check stays silent rather than call every contact wrong.
TEST(LogCheckReport, EntityNamesComeFromTheShippedPrefixList)
{
    const QSOList qsos = {entityContact(QStringLiteral("G3XYZ"), 223, QStringLiteral("England")),
                          entityContact(QStringLiteral("K1ABC"), 291, QStringLiteral("United States")),
                          entityContact(QStringLiteral("JA1ABC"), 339, QStringLiteral("Japan")),
                          entityContact(QStringLiteral("GM3ABC"), 223, QStringLiteral("Scotland"))};
    ShippedPrefixList list;
    LogCheckReport::Sources notLoaded;
    // Taken before load(), so the snapshot has no entities and entityNames returns an empty
    // function. The report treats that as a reason to skip the name check.
    notLoaded.dxccName = LogCheckReport::entityNames(list.service().dxccSnapshot());
    EXPECT_FALSE(notLoaded.dxccName);
    EXPECT_TRUE(findings(writeReport(qsos, notLoaded)).isEmpty());

    LogCheckReport::Sources loaded;
    loaded.dxccName = LogCheckReport::entityNames(list.load().dxccSnapshot());
    // Scotland is stored with 223, which the list names England. The other three match, including
    // "United States", which is shorter than the name used by report() above.
    EXPECT_EQ(findings(writeReport(qsos, loaded)),
              QStringList{QStringLiteral("Call:GM3ABC Date:2024-05-01 17:03:00 +0000 DXCC 223 name:Scotland, should be England")});
}
