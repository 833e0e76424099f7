/*
 * Checks how status texts and last-report dates travel between the online logbooks and a
 * preferences page. Widgets are found by object name, the status lines through findStatusLines and
 * each date field through attachReport. A date is then read from its field, or from the value last
 * set where there is no field. Storing goes through a callback given on attaching, and a year-one
 * date is turned into "never" and back on the way.
 */
#include "log/online/OnlineLogbookStatusFields.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using StatusReport = OnlineLogbookStatusFields::Report;

// A preferences page with the status lines and the last-report fields the
// entry panel's page names.
struct OnlineLogbookStatusPage
{
    // Makes the six status labels as children of page, which deletes them. There is no eQSL date
    // field here, which the tests use as the case of a missing field.
    OnlineLogbookStatusPage()
    {
        for (const char *name : {"qrzUploadErrorTextField", "qrzErrorTextField", "clubLogErrorTextField",
                                 "eQSLErrorTextField", "HRDLOG_ErrorTextField", "lotwErrorTextField"}) {
            auto *line = new QLabel(&page);
            line->setObjectName(QLatin1String(name));
        }
        qrzDate->setObjectName(QStringLiteral("lookupservice_qrz_last_report"));
    }
    // The name must be one of the six set in the constructor, as the label found is used without a
    // null check.
    QString line(const char *name) const { return page.findChild<QLabel *>(QLatin1String(name))->text(); }

    QWidget page;
    // Has to stay below page: members are initialised in the order they are declared, and page is
    // this field's parent and owner.
    QLineEdit *qrzDate = new QLineEdit(&page);
};

// Each status reaches the line named after its field; without a page the
// statuses go nowhere.
TEST(OnlineLogbookStatusFieldsTest, EachStatusReachesItsLine)
{
    OnlineLogbookStatusPage page;
    OnlineLogbookStatusFields fields;
    // Setting a status must do no harm before any line is known; the LoTW case below writes its
    // own text afterwards.
    fields.setStatus(OnlineLogbookField::lotwErrorTextField, QStringLiteral("before the page"));
    fields.findStatusLines(&page.page);
    const QList<QPair<OnlineLogbookField, const char *>> cases = {
        {OnlineLogbookField::qrzUploadErrorTextField, "qrzUploadErrorTextField"},
        {OnlineLogbookField::qrzErrorTextField, "qrzErrorTextField"},
        {OnlineLogbookField::clubLogErrorTextField, "clubLogErrorTextField"},
        {OnlineLogbookField::eQSLErrorTextField, "eQSLErrorTextField"},
        {OnlineLogbookField::HRDLOG_ErrorTextField, "HRDLOG_ErrorTextField"},
        {OnlineLogbookField::lotwErrorTextField, "lotwErrorTextField"},
    };
    for (const auto &[field, name] : cases) {
        // Each text carries its own field's name, so a status sent to the wrong label shows at
        // once.
        fields.setStatus(field, QString::fromLatin1(name) + QStringLiteral(" status"));
        EXPECT_EQ(page.line(name), QString::fromLatin1(name) + QStringLiteral(" status")) << name;
    }
    OnlineLogbookStatusFields pageless;
    pageless.findStatusLines(nullptr);
    pageless.setStatus(OnlineLogbookField::qrzErrorTextField, QStringLiteral("nowhere"));
    // The first page keeps its text, so the two objects share no lines.
    EXPECT_EQ(page.line("qrzErrorTextField"), QStringLiteral("qrzErrorTextField status"));
}

// A date reads as the field stands, edited or not; without a field, as last
// set. Setting shows it and stores it only when asked.
TEST(OnlineLogbookStatusFieldsTest, LastReportReadsTheFieldAndStoresOnlyWhenAsked)
{
    OnlineLogbookStatusPage page;
    OnlineLogbookStatusFields fields;
    QStringList stored;
    // All three reports use this one callback, so stored shows a store from whichever of them made
    // it.
    auto store = [&stored](const QString &date) { stored.append(date); };
    page.qrzDate->setText(QStringLiteral("2024-01-01"));
    fields.attachReport(StatusReport::qrz, &page.page, QStringLiteral("lookupservice_qrz_last_report"),
                        QStringLiteral("2024-01-01"), store);
    // The page is there but has no field of this name, so the value given here is what report()
    // must return.
    fields.attachReport(StatusReport::eqsl, &page.page, QStringLiteral("lookupservice_eqsl_last_report"),
                        QStringLiteral("202401010000"), store);
    // Names a field that does exist, but with no page to look on; the LoTW date must stay apart
    // from the QRZ field.
    fields.attachReport(StatusReport::lotw, nullptr, QStringLiteral("lookupservice_qrz_last_report"),
                        QStringLiteral("2024-01-01 00:00:00"), store);

    // Changes the widget alone, so report() passes only if it reads the field and not a copy kept
    // from attaching.
    page.qrzDate->setText(QStringLiteral("2024-02-02")); // the operator's edit
    EXPECT_EQ(fields.report(StatusReport::qrz), QStringLiteral("2024-02-02"));
    EXPECT_EQ(fields.report(StatusReport::eqsl), QStringLiteral("202401010000")); // no such field
    EXPECT_EQ(fields.report(StatusReport::lotw), QStringLiteral("2024-01-01 00:00:00"));

    fields.setReport(StatusReport::qrz, QStringLiteral("2024-03-03"), false);
    EXPECT_EQ(page.qrzDate->text(), QStringLiteral("2024-03-03"));
    // Still empty after three attachments, three reads and a set with false, so none of these
    // stores anything.
    EXPECT_TRUE(stored.isEmpty());
    fields.setReport(StatusReport::lotw, QStringLiteral("2024-04-04 00:00:00"), true);
    EXPECT_EQ(fields.report(StatusReport::lotw), QStringLiteral("2024-04-04 00:00:00"));
    EXPECT_EQ(page.qrzDate->text(), QStringLiteral("2024-03-03")); // its own field only
    // Exactly one entry: the set with true stored its date once, and did so without a field to
    // show it in.
    EXPECT_EQ(stored, QStringList{QStringLiteral("2024-04-04 00:00:00")});
}

// The year-one date a service is asked with when no report was ever fetched
// reads "never" in the field, and the field reading "never" asks with it.
TEST(OnlineLogbookStatusFieldsTest, ANeverFetchedReportReadsNever)
{
    OnlineLogbookStatusPage page;
    auto *eqslDate = new QLineEdit(&page.page);
    eqslDate->setObjectName(QStringLiteral("lookupservice_eqsl_last_report"));
    OnlineLogbookStatusFields fields;
    const auto ignore = [](const QString &) {};
    fields.attachReport(StatusReport::qrz, &page.page, QStringLiteral("lookupservice_qrz_last_report"),
                        QStringLiteral("0001-01-01"), ignore);
    fields.attachReport(StatusReport::eqsl, &page.page, QStringLiteral("lookupservice_eqsl_last_report"),
                        QStringLiteral("2024-01-01"), ignore);
    // Written straight into the field, so the year-one date has to come from reading "never" and
    // not from an earlier setReport.
    page.qrzDate->setText(QStringLiteral("never"));
    EXPECT_EQ(fields.report(StatusReport::qrz), QStringLiteral("0001-01-01"));

    // Each service has its own year-one form, with dashes for QRZ and twelve digits with the time
    // for eQSL. Both show as "never", so reading back must pick the form by report.
    const struct
    {
        StatusReport report;
        const char *earliest;
    } cases[] = {{StatusReport::qrz, "0001-01-01"}, {StatusReport::eqsl, "000101010000"}};
    for (const auto &c : cases) {
        fields.setReport(c.report, QString::fromLatin1(c.earliest), false);
        EXPECT_EQ(fields.report(c.report), QString::fromLatin1(c.earliest)) << c.earliest;
    }
    EXPECT_EQ(page.qrzDate->text(), QStringLiteral("never"));
    EXPECT_EQ(eqslDate->text(), QStringLiteral("never"));
    // An ordinary date must replace "never" and appear unchanged.
    fields.setReport(StatusReport::eqsl, QStringLiteral("202402020000"), false);
    EXPECT_EQ(eqslDate->text(), QStringLiteral("202402020000"));
}

} // namespace
