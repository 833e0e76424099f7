/*
 * Passes user input from the entry panel to m_actions and carries out what it asks for in return.
 * Input arrives as signals from the wells and fields, or through the event filter for double
 * clicks; the answers go out through the host methods to AppController, the desktop or an alert.
 * Nothing is followed until watchWells() and watchAddressFields() have been called, and texts are
 * read at the moment of the event, so later edits count.
 */
#include "app/AppPictureCaptions.h"

#include "app/AppController.h"
#include "pictures/PictureWindows.h"
#include "pictures/QSL_WindowController.h"
#include "app/AppSettings.h"
#include "app/UpdateSettings.h"
#include "core/UserAlert.h"
#include "core/widgets/DesktopQueries.h"
#include "log/entry/EntryField.h"
#include "log/entry/EntryPanelView.h"
#include "log/entry/PictureWell.h"
#include "log/entry/StationPictureWells.h"
#include "log/entry/StationPictures.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>

AppPictureCaptions::AppPictureCaptions(AppController &app)
    : m_app(app)
    , m_actions(*this)
{
}

// The handlers keep references to both arguments. The connections end with the wells or with this
// object, whichever goes first, so pictures must last until then.
void AppPictureCaptions::watchWells(StationPictureWells &wells, const StationPictures &pictures)
{
    connect(&wells, &StationPictureWells::wellPressed, this, [this, &wells, &pictures](int index) {
        // A press counts even for a well without a caption, and then passes an empty text; a
        // caption click without a caption does nothing.
        const QLineEdit *caption = wells.caption(index);
        m_actions.imageButtonPressed(pictures.well(index).image, caption ? caption->text() : QString());
    });
    connect(&wells, &StationPictureWells::captionClicked, this, [this, &wells](int index) {
        if (const QLineEdit *caption = wells.caption(index))
            m_actions.clickedImageTextAction(caption->text());
    });
}

void AppPictureCaptions::watchAddressFields(EntryPanelView &view)
{
    QLineEdit *email = view.lineEdit(EntryField::emailTextField);
    QLineEdit *url = view.lineEdit(EntryField::urlTextField);
    for (QLineEdit *field : {email, url}) {
        // The view may lack either field; the other is still followed.
        if (!field)
            continue;
        // QLineEdit has a signal for Return but none for a double click, hence the filter beside
        // the connection.
        field->installEventFilter(this);
        connect(field, &QLineEdit::returnPressed, this, [this, field] { openAddressField(field); });
    }
    m_emailField = email;
    m_urlField = url;
}

bool AppPictureCaptions::eventFilter(QObject *watched, QEvent *event)
{
    // The filter compares addresses with the two remembered fields, so a double click on another
    // watched object passes through.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == m_emailField || watched == m_urlField)) {
        openAddressField(watched);
        // Taking the event keeps the line edit from also selecting the word under the pointer.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AppPictureCaptions::openAddressField(QObject *field)
{
    const auto *edit = qobject_cast<const QLineEdit *>(field);
    if (!edit)
        return;
    // The field's identity, not its content, decides between mail and web. Surrounding blanks are
    // removed, and an empty text is still passed on.
    if (field == m_emailField)
        m_actions.lookupEmail(edit->text().trimmed());
    else if (field == m_urlField)
        m_actions.lookupUrl(edit->text().trimmed());
}

void AppPictureCaptions::beep() { QApplication::beep(); }
void AppPictureCaptions::selectSpotByCall(const QString &call) { m_app.selectSpotByCall(call); }
double AppPictureCaptions::applicationHasBeenActive() const { return m_app.applicationHasBeenActive(); }

// The picture in a window of its own, kept in the delegate's picWindows
// until it is closed.
bool AppPictureCaptions::openPictureWindow(const QImage &picture, const QString &title)
{
    std::unique_ptr<QSL_WindowController> window = QSL_WindowController::initWithQslImage(picture, title);
    // No window could be made from the picture; false tells the caller so.
    if (!window)
        return false;
    // Ownership moves to the delegate's list, so the window outlives this call and the local
    // pointer is empty afterwards.
    m_app.picWindows().add(std::move(window));
    return true;
}

void AppPictureCaptions::lookupThisCall(const QString &call) { m_app.lookupThisCall(call); }
void AppPictureCaptions::openUrlWithString(const QString &address) { DesktopQueries::openUrlWithString(address); }

void AppPictureCaptions::tellUser(const QString &message)
{
    UserAlertPresenter::presentWarning(QStringLiteral("Address not opened"), message,
                                       QStringLiteral("AppPictureCaptions"));
}

QString AppPictureCaptions::makerSiteUrl(const QString &relativePath) const
{
    return m_app.settings().updates.makerSiteUrl(relativePath);
}
