// The QSL page's output: card files, e-mails and the mark-sent stamp.
#include "awards/qsl/QSLController.h"

#include "awards/qsl/QSLEmailText.h"
#include "awards/qsl/QSLFileNames.h"
#include "core/DateTimeHelpers.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "records/QSOObject.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QSaveFile>

namespace {

constexpr int qslPanelSentField = 4;
// 300 dots per inch, as the PNG records it.
constexpr int qslDotsPerMeterAt300 = 11811;
// Beyond this the size fields hold a mistake, not a card.
constexpr int qslMaxCardPixels = 20000;

// The count replaces %1 in whichever text is chosen, so both must carry it. Just 1 takes the
// singular: 0 gives "0 QSOs Selected in Log".
QString qslPlural(int n, const char *one, const char *many)
{
    return QString::fromLatin1(n == 1 ? one : many).arg(n);
}

// Returns false with a message in error, which must not be null; on success error is left alone.
// The PNG is encoded in memory first, so a failed encoding leaves the file at path untouched.
bool writeQslPng(const QImage &image, const QString &path, bool atomically, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        *error = writer.errorString();
        return false;
    }
    if (atomically) {
        // QSaveFile writes to a temporary file and replaces the target in commit(), so a short
        // write or a failed commit leaves the earlier file whole.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            *error = file.errorString();
            return false;
        }
        return true;
    }
    // Opening for writing empties an existing file at once. The preview picture of printQSL takes
    // this branch.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

QString QSLController::uniquePicturePathForPrefix(const QString &prefix, const QString &call) const
{
    return QSLFileNames::uniquePicturePathForPrefix(m_host.qslPath(), prefix, call);
}

// Gate for the bulk actions: true with at least one row selected. Otherwise it reports in three
// ways and the caller does nothing more.
bool QSLController::checkSelection()
{
    if (m_host.numberOfRowsSelected() > 0)
        return true;
    showStatus(QStringLiteral("No QSOs Selected in Log"));
    m_host.beep();
    m_host.showCriticalAlert(QStringLiteral("Use QSOs selected in Log is checked."),
                             QStringLiteral("Nothing is selected in your Log."));
    return false;
}

// ---- Printing ----

void QSLController::printQSL300dpi()
{
    if (!m_settings.useSelected.value())
        printSingleQSL();
    else if (checkSelection())
        printBulkQSLs();
}

// Returns the path of the new file, or an empty string when the size is refused or the write
// fails. It takes no contact as an argument, which is why the bulk run calls displayQSOImmediate
// before it.
QString QSLController::printSingleQSL()
{
    loadPageDimensions();
    refreshFields();
    // Both sides must lie between 1 and 20000 pixels before an image is made. At 300 per inch a
    // 5.5 inch side gives 1650 and passes, while 70 inches gives 21000 and is refused.
    const QSize pixels = printPixelSize();
    if (pixels.width() < 1 || pixels.height() < 1 || pixels.width() > qslMaxCardPixels
        || pixels.height() > qslMaxCardPixels) {
        showStatus(QStringLiteral("Invalid QSL card size %1 by %2").arg(m_pageWidth, m_pageHeight));
        m_host.beep();
        return QString();
    }
    const QString path = uniquePicturePathForPrefix(QStringLiteral("Vellumar_qsl_300dpi"), m_contact.call);
    QImage card = scaledQSLImage(pixels);
    // Set before writing because the PNG carries the resolution: at 300 dpi, 1650 pixels come out
    // as 5.5 inches.
    card.setDotsPerMeterX(qslDotsPerMeterAt300);
    card.setDotsPerMeterY(qslDotsPerMeterAt300);
    QString error;
    if (!writeQslPng(card, path, true, &error)) {
        debugLog(QStringLiteral("printSingleQSL:write failed %1 %2").arg(path, error));
        showStatus(QStringLiteral("Could not write %1: %2").arg(path, error));
        m_host.beep();
        return QString();
    }
    m_host.openInImageViewer(path);
    return path;
}

QString QSLController::printQSL()
{
    // A preview already drawn is written as it stands; drawing happens here when there is none
    // yet.
    if (m_preview.isNull())
        drawQSL();
    const QString path = QSLFileNames::previewPicturePath(m_host.qslPath(), m_contact.call);
    QString error;
    if (!writeQslPng(m_preview, path, false, &error)) {
        showStatus(QStringLiteral("Could not write %1: %2").arg(path, error));
        m_host.beep();
        return QString();
    }
    m_host.openInImageViewer(path);
    return path;
}

void QSLController::printBulkQSLs()
{
    // No value means the database was busy, an empty list that nothing is selected; the two get
    // different messages.
    const std::optional<QSOList> selected = m_host.selectedQSOsOfSnapshot();
    if (!selected) {
        showStatus(QStringLiteral("Database is busy"));
        m_host.beep();
        return;
    }
    if (selected->isEmpty()) {
        showStatus(QStringLiteral("No QSOs Selected in Log"));
        m_host.beep();
        return;
    }
    const int total = m_host.numberOfRowsSelected();
    // The queued jobs share this count through the pointer; an int captured by value would stay at
    // 1 for each card.
    auto counter = std::make_shared<int>(1);
    // Jobs may still be queued when the controller is destroyed. m_alive goes with it, so an
    // expired pointer tells a job to leave before it touches this.
    std::weak_ptr<bool> alive = m_alive;
    for (const QSORecord &qso : *selected) {
        // A cancel takes effect after the current contact: its card is still queued, then the loop
        // ends. Cancelling at the second of five queues two cards.
        const bool last = m_host.checkForCancelAlert(QStringLiteral("Stopped Printing QSLs"));
        DispatchQueue::main()->async([this, alive, qso, counter, total] {
            if (alive.expired())
                return;
            m_host.displayQSOImmediate(qso);
            printSingleQSL();
            showStatus(QStringLiteral("Printed %1 of %2 QSOs").arg(*counter).arg(total));
            ++*counter;
        });
        if (last)
            break;
    }
}

// ---- E-mail ----

void QSLController::emailQSL(Qt::KeyboardModifiers modifiers)
{
    // Read by emailBulkQSLs; a single card is handed over with or without an address.
    m_includeQSOsWithoutEmail = !modifiers.testFlag(Qt::AltModifier);
    // Without the selection the mail gets a null contact, which QSLEmailText::body answers with
    // its short form.
    if (!m_settings.useSelected.value())
        emailSingleQSL(nullptr);
    else if (checkSelection())
        emailBulkQSLs();
}

void QSLController::emailSingleQSL(const QSORecord &qso)
{
    drawQSL();
    // Twice the preview's points in each direction: the starting 528 by 336 gives 1056 by 672
    // pixels.
    const QImage card = scaledQSLImage(m_previewPoints * 2);
    // Address, call and picture come from the controller's state and the letter from qso, so a
    // non-null qso must be the contact on display. Without an address the list stays empty and the
    // mail is still handed over.
    QStringList recipients;
    if (!m_contact.email.trimmed().isEmpty())
        recipients << m_contact.email.trimmed();
    const QString subject = QSLEmailText::subject(m_station.call, m_contact.call, m_settings.remarks.value());
    const QString body =
        QSLEmailText::body(qso, m_station.call, m_settings.emailNote.value(), m_settings.picturePreamble.value());
    // The mail program reads the picture after this returns, so it is a file
    // of its own that stays until the next mail of the same call.
    const QString folder = QDir::tempPath() + QStringLiteral("/vellumar-qsl-mail");
    QDir().mkpath(folder);
    const QString picture = QSLFileNames::previewPicturePath(folder, m_contact.call);
    QString error;
    if (!writeQslPng(card, picture, true, &error)) {
        showStatus(QStringLiteral("Could not write %1: %2").arg(picture, error));
        m_host.beep();
        return;
    }
    m_host.shareEmailTo(recipients, subject, body, picture);
}

void QSLController::emailBulkQSLs()
{
    debugLog(QStringLiteral("emailBulkQSLs:compose emails with no address:%1")
                 .arg(m_includeQSOsWithoutEmail ? QStringLiteral("YES") : QStringLiteral("NO")));
    const std::optional<QSOList> selected = m_host.selectedQSOsOfSnapshot();
    if (!selected) {
        showStatus(QStringLiteral("Database is busy"));
        m_host.beep();
        return;
    }
    if (selected->isEmpty()) {
        showStatus(QStringLiteral("No QSOs Selected in Log"));
        m_host.beep();
        return;
    }
    // Taken before the loop, which may deselect rows. Skipped contacts stay in the total: with one
    // of three skipped, the last message reads "Emailed 2 of 3 QSOs".
    const int total = m_host.numberOfRowsSelected();
    auto counter = std::make_shared<int>(1);
    std::weak_ptr<bool> alive = m_alive;
    for (const QSORecord &qso : *selected) {
        const bool last = m_host.checkForCancelAlert(QStringLiteral("Stopped Emailing QSLs"));
        if (qso->email().isEmpty() && !m_includeQSOsWithoutEmail) {
            debugLog(QStringLiteral("emailBulkQSLs:Skipping QSOs to %1 no email address, removing from selection")
                         .arg(qso->call()));
            m_host.deSelectQSOinTable(qso);
        } else {
            DispatchQueue::main()->async([this, alive, qso, counter, total] {
                if (alive.expired())
                    return;
                m_host.displayQSOImmediate(qso);
                emailSingleQSL(qso);
                debugLog(QStringLiteral("emailBulkQSLs:Emailed  %1 of %2 QSOs to %3 address:[%4]")
                             .arg(*counter)
                             .arg(total)
                             .arg(qso->call(), qso->email()));
                showStatus(QStringLiteral("Emailed %1 of %2 QSOs").arg(*counter).arg(total));
                ++*counter;
            });
        }
        if (last)
            break;
    }
}

// ---- Selection ----

void QSLController::markSent()
{
    const int n = m_host.numberOfRowsSelected();
    if (n == 0) {
        m_host.beep();
        showStatus(QStringLiteral("No QSOs Selected in Log"));
        m_host.showCriticalAlert(QStringLiteral("Mark Selected Sent"), QStringLiteral("Nothing is selected in your Log."));
        return;
    }
    showStatus(qslPlural(n, "Marking %1 QSO Sent", "Marking %1 QSOs Sent"));
    const QString stamp =
        QStringLiteral("QSL Panel Mark Sent  %1").arg(DateTimeHelpers::adifDateNoSeconds(Clock::nowUtc()));
    m_host.tagQSLSentReceived(qslPanelSentField, stamp);
    std::weak_ptr<bool> alive = m_alive;
    DispatchQueue::main()->after(std::chrono::seconds(1), [this, alive, n] {
        if (!alive.expired())
            showStatus(qslPlural(n, "%1 QSO Marked Sent", "%1 QSOs Marked Sent"));
    });
}

void QSLController::showSelectedCount()
{
    // Count and text are fixed now and used a second later, so the button's state and the message
    // agree even if the selection changes meanwhile.
    const int n = m_host.numberOfRowsSelected();
    const QString text = qslPlural(n, "%1 QSO Selected in Log", "%1 QSOs Selected in Log");
    std::weak_ptr<bool> alive = m_alive;
    DispatchQueue::main()->after(std::chrono::seconds(1), [this, alive, n, text] {
        if (alive.expired())
            return;
        emit markSentEnabled(n >= 1);
        showStatus(text);
    });
}
