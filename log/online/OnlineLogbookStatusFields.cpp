/*
 * Connects the online logbooks' status texts and last-report dates to widgets looked up by name on
 * a preferences page. findStatusLines and attachReport keep plain pointers, so the page has to
 * outlive their use or be detached by calling both again with a null page. Dates are held in raw
 * form; the word "never" belongs to the field alone: shownReport puts it there and report turns it
 * back.
 */
#include "log/online/OnlineLogbookStatusFields.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

// The page names each status line after its field, in the order of the fields.
const std::array<const char *, 6> statusLineNames = {
    "qrzUploadErrorTextField", "qrzErrorTextField",     "clubLogErrorTextField",
    "eQSLErrorTextField",      "HRDLOG_ErrorTextField", "lotwErrorTextField"};

size_t indexOf(OnlineLogbookStatusFields::Report report) { return size_t(report); }

const QString never = QStringLiteral("never");

} // namespace

void OnlineLogbookStatusFields::findStatusLines(QWidget *page)
{
    // A name out of step with OnlineLogbookField would send one service's text to another's line,
    // since setStatus indexes by the enumerator's value. A line not found stays null and is
    // skipped there.
    for (size_t i = 0; i < statusLineNames.size(); ++i)
        m_statusLines[i] = page ? page->findChild<QLabel *>(QLatin1String(statusLineNames[i])) : nullptr;
}

void OnlineLogbookStatusFields::attachReport(Report report, QWidget *page, const QString &fieldName,
                                             const QString &stored, std::function<void(const QString &)> store)
{
    ReportField &date = m_reports[indexOf(report)];
    date.text = stored;
    date.field = page ? page->findChild<QLineEdit *>(fieldName) : nullptr;
    date.store = std::move(store);
    // Only a field still showing the raw stored date is rewritten: "0001-01-01" becomes "never",
    // while text that already differs is left alone.
    if (date.field && date.field->text() == stored)
        date.field->setText(shownReport(stored));
}

void OnlineLogbookStatusFields::setStatus(OnlineLogbookField field, const QString &text)
{
    if (QLabel *line = m_statusLines[size_t(field)])
        line->setText(text);
}

QString OnlineLogbookStatusFields::earliestReport(Report report)
{
    // Each service's own way of writing its first day.
    switch (report) {
    case Report::qrz:
        return QStringLiteral("0001-01-01");
    case Report::eqsl:
        return QStringLiteral("000101010000");
    case Report::lotw:
        return QStringLiteral("0001-01-01 00:00:00");
    }
    return QString();
}

QString OnlineLogbookStatusFields::shownReport(const QString &text)
{
    return text.startsWith(QLatin1String("0001")) ? never : text;
}

QString OnlineLogbookStatusFields::report(Report report) const
{
    const ReportField &date = m_reports[indexOf(report)];
    const QString text = date.field ? date.field->text() : date.text;
    // " Never " typed by hand counts as well; other text goes back exactly as it stands, spaces
    // included.
    return text.trimmed().compare(never, Qt::CaseInsensitive) == 0 ? earliestReport(report) : text;
}

void OnlineLogbookStatusFields::setReport(Report report, const QString &text, bool store)
{
    ReportField &date = m_reports[indexOf(report)];
    date.text = text;
    // The raw text is stored, before the field may turn it into "never".
    if (store && date.store)
        date.store(text);
    if (date.field)
        date.field->setText(shownReport(text));
}
