/*
 * Carries a problem report from the Help menu to the mail program. sendDebugLog() reads and
 * decodes the log on the background queue and hops back to the main queue, where askAndSend() adds
 * the settings pictures and lets confirm show and edit the mail. After consent, writeMailFiles()
 * stores text and pictures on disk and builds the arguments for startMailer. Once askAndSend()
 * runs, each outcome is reported through finished().
 */
#include "support/DebugLogMail.h"

#include "core/AppFolderPaths.h"
#include "support/DebugLogMailHost.h"
#include "support/DebugLogReport.h"
#include "core/widgets/ViewSnapshots.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/desktop/ShareEmail.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kSubject = QStringLiteral("Vellumar Problem Report");
// Paired by index with the list settingsPictures() returns, so the two orders must change
// together.
const QStringList kPictureNames = {QStringLiteral("radio settings.png"), QStringLiteral("rotor settings.png"),
                                   QStringLiteral("general settings.png")};

// Fields whose name says they hold a secret are drawn masked.
bool holdsSecret(const QLineEdit *field)
{
    // Matches anywhere in the object name and ignores case, so a field named "qrzUploadKey" is
    // masked, and so is "keyerSpeed".
    static const QRegularExpression secret(QStringLiteral("pass|pwd|key|token|secret|code|session"),
                                           QRegularExpression::CaseInsensitiveOption);
    return field->echoMode() != QLineEdit::Normal || secret.match(field->objectName()).hasMatch();
}

QImage pictureWithoutSecrets(QWidget *page)
{
    if (!page)
        return QImage();
    // The echo modes are remembered per field because a masked field may have been in Password
    // mode rather than Normal.
    QList<std::pair<QLineEdit *, QLineEdit::EchoMode>> masked;
    for (QLineEdit *field : page->findChildren<QLineEdit *>())
        if (holdsSecret(field)) {
            masked.append({field, field->echoMode()});
            // NoEcho draws nothing at all, so unlike Password mode it does not reveal the length
            // of the text either.
            field->setEchoMode(QLineEdit::NoEcho);
        }
    // Must be taken between masking and restoring; the fields get their own modes back right
    // after.
    const QImage picture = ViewSnapshots::prefsScreenShot(page);
    for (const auto &[field, mode] : masked)
        field->setEchoMode(mode);
    return picture;
}

// The operator reads the whole text and sees the pictures before sending.
bool askOperator(DebugLogMail::Mail &mail)
{
    QDialog dialog;
    dialog.setWindowTitle(kSubject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("This is what will be handed to your mail program. "
                                                "Describe the problem at the top, then Send."),
                                 &dialog));
    auto *text = new QPlainTextEdit(&dialog);
    text->setPlainText(mail.text);
    text->setFont(QFont(QStringLiteral("Menlo"), 12));
    layout->addWidget(text, 1);
    auto *pictures = new QHBoxLayout;
    for (const QImage &picture : std::as_const(mail.pictures)) {
        auto *label = new QLabel(&dialog);
        // Scaled to fit 240 by 180 with its proportions kept: a 1200x600 picture is shown as
        // 240x120. The full-size picture stays in the mail.
        if (!picture.isNull())
            label->setPixmap(QPixmap::fromImage(picture.scaled(240, 180, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        pictures->addWidget(label);
    }
    layout->addLayout(pictures);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    buttons->addButton(QStringLiteral("Send"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(800, 700);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The edited text replaces the original, so whatever the operator added or deleted is what
    // gets written and sent. On Cancel the mail is left as it was.
    mail.text = text->toPlainText();
    return true;
}

bool writeOwnerOnly(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile writes to a temporary file that replaces the target at commit(). On an early
    // return the temporary file is discarded and an earlier report file stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        *error = file.errorString();
        return false;
    }
    // Set before commit(), so the file already has these permissions when it takes its final name.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// The host is kept by reference and must outlive this object. Both callbacks get their desktop
// versions here and can be replaced before sendDebugLog() is called.
DebugLogMail::DebugLogMail(DebugLogMailHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    confirm = askOperator;
    startMailer = startMailProgram;
}

void DebugLogMail::addMenuItem(QMenu *helpMenu)
{
    if (!helpMenu)
        return;
    QAction *action = helpMenu->addAction(QStringLiteral("Send Debug Log..."));
    action->setObjectName(QStringLiteral("sendDebugLog"));
    connect(action, &QAction::triggered, this, &DebugLogMail::sendDebugLog);
}

QList<QImage> DebugLogMail::settingsPictures(QTabWidget *tabs)
{
    // Three null pictures rather than an empty list, so that each position keeps its meaning.
    if (!tabs)
        return {QImage(), QImage(), QImage()};
    const int selected = tabs->currentIndex();
    QList<QImage> pictures;
    // Page 0 is pictured as the whole tab widget, which makes the masking cover the fields of all
    // its pages. A missing page still takes its place: with three tabs, page 2 gives a picture,
    // page 3 a null one and page 0 a picture.
    for (int page : {2, 3, 0}) {
        if (page < tabs->count()) {
            tabs->setCurrentIndex(page);
            pictures.append(pictureWithoutSecrets(page == 0 ? static_cast<QWidget *>(tabs) : tabs->widget(page)));
        } else {
            pictures.append(QImage());
        }
    }
    tabs->setCurrentIndex(selected);
    return pictures;
}

void DebugLogMail::sendDebugLog()
{
    debugLog(QString(70, QLatin1Char('-')));
    // Path and call are copied here so that the background block does not touch the host.
    const QString path = m_host.paths().debugLogFilePath;
    const QString call = m_host.stationCallSign();
    // This object may be destroyed while the log is being read. The pointer is tested on the main
    // queue just before use; if the object is gone, the report is dropped without a signal.
    QPointer<DebugLogMail> self(this);
    m_host.backgroundQueue()->async([self, path, call] {
        QFile file(path);
        QString text;
        // An unreadable log does not stop the report: the reason takes the place of the log text,
        // and the operator can still describe the problem.
        if (!file.open(QIODevice::ReadOnly)) {
            text = QStringLiteral("(The debug log %1 could not be read: %2)\n").arg(path, file.errorString());
        } else {
            bool valid = true;
            text = DebugLogReport::decode(file.readAll(), &valid);
            if (!valid)
                text.prepend(QStringLiteral("(The debug log is not valid UTF-8; bytes that are not are shown as \uFFFD.)\n"));
        }
        Mail mail;
        mail.text = DebugLogReport::reportText(text, call);
        // The lambda is mutable so that the mail can be moved out of it instead of copied.
        DispatchQueue::main()->async([self, mail = std::move(mail)]() mutable {
            if (self)
                self->askAndSend(std::move(mail));
        });
    });
}

void DebugLogMail::askAndSend(Mail mail)
{
    QTabWidget *tabs = m_host.settingsTabs();
    if (tabs) {
        // The pictures are taken in the light appearance, whatever the windows use.
        const bool dark = m_host.darkWindows();
        if (dark)
            m_host.setSettingsPalette(QApplication::style()->standardPalette());
        mail.pictures = settingsPictures(tabs);
        if (dark)
            m_host.setSettingsPalette(QApplication::palette());
    } else {
        mail.pictures = settingsPictures(nullptr);
    }
    // The callback may change the mail, so the files are written after it returns. An unset
    // callback counts as a refusal.
    if (!confirm || !confirm(mail)) {
        debugLog(QStringLiteral("sendDebugLog:not sent"));
        emit finished(false);
        return;
    }
    const QString folder = QDir(m_host.paths().debugPath).filePath(QStringLiteral("problem_report"));
    QString error;
    const QStringList arguments = writeMailFiles(mail, folder, m_host.supportAddress(), &error);
    // An empty argument list means that writing the files failed, and the mailer is then not
    // started. If the mailer itself fails, error stays empty in the log line below.
    const bool sent = !arguments.isEmpty() && startMailer && startMailer(arguments);
    if (!sent)
        debugLog(QStringLiteral("sendDebugLog:failed to hand the mail over %1").arg(error));
    emit finished(sent);
}

// Returns an empty list and fills *error on failure, so error must not be null.
QStringList DebugLogMail::writeMailFiles(const Mail &mail, const QString &folder, const QString &recipient,
                                         QString *error)
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot make %1").arg(folder);
        return {};
    }
    // The execute bit on a folder is what lets its owner open the files in it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString textPath = QDir(folder).filePath(QStringLiteral("Vellumar Debug Log.txt"));
    if (!writeOwnerOnly(textPath, mail.text.toUtf8(), error))
        return {};
    QStringList attachments{textPath};
    // A null picture is skipped without shifting the names: a picture, a null one and a picture
    // become "radio settings.png" and "general settings.png".
    for (qsizetype index = 0; index < mail.pictures.size() && index < kPictureNames.size(); ++index) {
        if (mail.pictures.at(index).isNull())
            continue;
        const QString picturePath = QDir(folder).filePath(kPictureNames.at(index));
        QByteArray png;
        {
            // The inner block ends the buffer's life before the bytes are written to disk.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            mail.pictures.at(index).save(&buffer, "PNG");
        }
        if (!writeOwnerOnly(picturePath, png, error))
            return {};
        attachments.append(picturePath);
    }
    // The body carries the operator's description; the whole text goes as a file.
    const QString body = mail.text.section(QString(70, QLatin1Char('-')), 0, 0).trimmed();
    const QStringList recipients = recipient.isEmpty() ? QStringList() : QStringList{recipient};
    // The body is what precedes the first run of 70 dashes, so later runs inside the log do not
    // matter. If no such run is left after editing, section() returns the whole text, and the cut
    // at 4000 characters bounds it.
    return shareEmailArguments(recipients, kSubject, body.left(4000), attachments);
}
