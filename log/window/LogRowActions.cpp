/*
 * Carries out the log window's commands on the selected rows by joining the table's selection, the
 * log store and the callbacks in Services. Card stamping goes to QslStamping, which gets its
 * selection and sounds through a Host set up in the constructor. The single-contact commands get
 * their contact from actionRecord and pass it on to a callback. Commands that find no selection
 * mostly end in refuseWithoutSelection, which logs, beeps and writes to the status line.
 */
#include "log/window/LogRowActions.h"

#include "log/window/LogTableModel.h"
#include "log/window/LogTablePanel.h"
#include "pictures/QSL_WindowController.h"
#include "core/CallSign.h"
#include "core/DateTimeHelpers.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"

#include <QItemSelectionModel>
#include <QTableView>

LogRowActions::LogRowActions(QSODataSource &log, LogTablePanel &table, Services services)
    : m_log(log)
    , m_table(table)
    , m_services(std::move(services))
{
    QslStamping::Host host;
    // Asked at each stamping, so the selection is the one of that moment. The table is held by
    // reference and must outlive this object.
    host.selectedQSOs = [&table] { return table.selectedQSOs(); };
    // The callbacks capture this and look into m_services when called, so the object must stay at
    // its address while m_stamping exists.
    host.beep = [this] {
        if (m_services.beep)
            m_services.beep();
    };
    host.playDingSound = [this] {
        if (m_services.playDingSound)
            m_services.playDingSound();
    };
    m_stamping = std::make_unique<QslStamping>(log, std::move(host));
}

LogRowActions::~LogRowActions() = default;

UserAlert LogRowActions::deleteConfirmationAlert(qsizetype count)
{
    UserAlert alert;
    alert.message = count == 1
                        ? QStringLiteral("Are you sure you want to delete the selected Log Record ?")
                        : QStringLiteral("Are you sure you want to delete the %1 selected Log Records ?").arg(count);
    // The limit itself still counts as undoable: 10 contacts get the second text, 11 the first.
    alert.informativeText = count > maxUndoableQSOs
                                ? QStringLiteral("This action cannot be undone for more than %1 QSOs.").arg(maxUndoableQSOs)
                                : QStringLiteral("This action can be undone for up to %1 QSOs.").arg(maxUndoableQSOs);
    alert.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    alert.style = UserAlert::Style::Warning;
    return alert;
}

QString LogRowActions::noteText(const QSOObject &qso)
{
    const QString start = DateTimeHelpers::adifDateSeconds(qso.qso_start());
    // Without a first name the other wording is used, which avoids empty brackets after the call.
    if (!qso.first_name().isEmpty())
        return QStringLiteral("QSO with %1 (%2) from %3, on %4, %5 %6")
            .arg(qso.call(), qso.first_name(), qso.dxcc_country(), qso.band_rx(), start, qso.comments());
    return QStringLiteral("QSO with %1 from %2, on %3, %4 %5")
        .arg(qso.call(), qso.dxcc_country(), qso.band_rx(), start, qso.comments());
}

// Pass true to have the log tested here. Callers that tested it themselves pass false, so that an
// empty result can only mean no usable row and the user is not alerted twice.
QSORecord LogRowActions::actionRecord(bool alertUnavailable)
{
    if (alertUnavailable && !m_log.dbAvailableWithAlert())
        return {};
    const QList<qsizetype> rows = m_table.selectedRows();
    if (rows.isEmpty())
        return {};
    // The row selected last is the table's current one while it is selected.
    qsizetype row = rows.last();
    const QModelIndex current = m_table.table()->selectionModel()->currentIndex();
    if (current.isValid() && rows.contains(current.row()))
        row = current.row();
    const QSOList &records = m_table.model()->records();
    // The row numbers come from the table and the contacts from the model's list; a row beyond
    // that list yields no contact instead of an access past its end.
    return row < records.size() ? records.at(row) : QSORecord();
}

void LogRowActions::tagWithCard(int kind)
{
    if (!m_log.dbAvailableWithAlert())
        return;
    // Checked before stamping so that the refusal can name the command, sent or received.
    if (m_table.selectedRows().isEmpty()) {
        refuseWithoutSelection(kind == QslStamping::qslSentKind ? QStringLiteral("tag QSL sent")
                                                                : QStringLiteral("tag QSL received"));
        return;
    }
    // The stamp is made from the UTC time, so near midnight its date can differ from the local
    // one.
    m_stamping->tagQSLSentReceived(kind, QslStamping::cardStamp(QDateTime::currentDateTimeUtc()));
}

void LogRowActions::refuseWithoutSelection(const QString &command)
{
    debugLog(QStringLiteral("LogRowActions: can't %1, no QSO selected").arg(command));
    if (m_services.beep)
        m_services.beep();
    if (m_services.showStatus)
        m_services.showStatus(QStringLiteral("Can't %1, No QSO selected").arg(command));
}

void LogRowActions::tagSendQSL()
{
    tagWithCard(QslStamping::qslSentKind);
}

void LogRowActions::tagReceiveQSL()
{
    tagWithCard(QslStamping::qslReceivedKind);
}

// Passes the stamp on as given, without the log and selection checks tagWithCard makes first.
void LogRowActions::tagQSLSentReceived(int kind, const QString &stamp)
{
    m_stamping->tagQSLSentReceived(kind, stamp);
}

void LogRowActions::callHistory()
{
    const QSORecord qso = actionRecord(true);
    // A contact with an empty call is skipped silently, as there is nothing to look up.
    if (qso && !qso->call().isEmpty() && m_services.showPreviousContacts)
        m_services.showPreviousContacts(qso->call());
}

void LogRowActions::openNoteFile()
{
    if (!m_log.dbAvailableWithAlert())
        return;
    const QSORecord qso = actionRecord(false);
    if (!qso) {
        refuseWithoutSelection(QStringLiteral("open the note file"));
        return;
    }
    // The note is opened under the base call, while the text made from this contact keeps the call
    // as logged.
    if (m_services.openNoteForCallSign)
        m_services.openNoteForCallSign(CallSign::getBaseCall(qso->call()), noteText(*qso));
}

void LogRowActions::showQSLWindow()
{
    if (!m_log.dbAvailableWithAlert())
        return;
    if (const QSORecord qso = actionRecord(false)) {
        showQSLImage(qso);
        return;
    }
    refuseWithoutSelection(QStringLiteral("show the QSL card"));
}

bool LogRowActions::showQSLImage(const QSORecord &qso)
{
    if (!qso || !m_services.fullImageForQSO)
        return false;
    std::unique_ptr<QSL_WindowController> window =
        QSL_WindowController::initWithQslImage(m_services.fullImageForQSO(*qso), qso->call());
    if (!window)
        return false;
    // Ownership moves to the callback; a window left in this local pointer would be destroyed on
    // return.
    if (m_services.keepPictureWindow)
        m_services.keepPictureWindow(std::move(window));
    return true;
}
