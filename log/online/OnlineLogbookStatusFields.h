#pragma once

#include "log/online/OnlineLogbookHost.h"

#include <QString>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QWidget;

// The online logbooks' fields on the entry panel's preferences page: each
// service's status line and the last-report dates the operator may edit.
// A date is kept here as well, so it reads the same without a page; with
// one, the field wins: the operator may edit the date there, and a request
// reads it as it stands then. Main thread.
class OnlineLogbookStatusFields
{
public:
    enum class Report { qrz, eqsl, lotw };

    // Finds the status lines on the page by their names; a null page has none.
    void findStatusLines(QWidget *page);
    // The report's stored date, its field on the page (found by name; none
    // without a page) and where a date to be kept is stored.
    void attachReport(Report report, QWidget *page, const QString &fieldName, const QString &stored,
                      std::function<void(const QString &)> store);

    void setStatus(OnlineLogbookField field, const QString &text);
    // A report never fetched is kept as year one, the date the service is
    // asked with for all of it; its field reads "never" instead.
    static QString earliestReport(Report report);
    static QString shownReport(const QString &text);
    QString report(Report report) const;
    void setReport(Report report, const QString &text, bool store);

private:
    struct ReportField
    {
        QString text;
        QLineEdit *field = nullptr;
        std::function<void(const QString &)> store;
    };

    std::array<QLabel *, 6> m_statusLines{};
    std::array<ReportField, 3> m_reports;
};
