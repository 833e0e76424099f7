/*
 * Registers a function that builds one message box per alert and shows it without blocking the
 * caller. The user's choice comes back later through the box's finished signal, which passes a
 * button index to the alert's onDismiss.
 */
#include "core/widgets/MessageBoxAlertPresenter.h"

#include "core/UserAlert.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {
QMessageBox::Icon iconFor(UserAlert::Style style)
{
    switch (style) {
    case UserAlert::Style::Informational: return QMessageBox::Information;
    case UserAlert::Style::Warning: return QMessageBox::Warning;
    case UserAlert::Style::Critical: return QMessageBox::Critical;
    }
    return QMessageBox::Warning;
}
} // namespace

void MessageBoxAlertPresenter::install(QWidget *parentWindow)
{
    // The presenter can outlive the window; the QPointer then becomes null and later boxes open
    // without a parent.
    QPointer<QWidget> parent(parentWindow);
    UserAlertPresenter::setPresenter([parent](const UserAlert &alert) {
        auto *box = new QMessageBox(iconFor(alert.style), alert.message, alert.message,
                                    QMessageBox::NoButton, parent);
        box->setInformativeText(alert.informativeText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Kept in the order of alert.buttons, so a position here is the index reported to
        // onDismiss.
        QList<QAbstractButton *> buttons;
        for (const QString &title : alert.buttons)
            buttons.append(box->addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole
                                                                    : QMessageBox::RejectRole));
        if (parent)
            box->setWindowModality(Qt::WindowModal);
        QObject::connect(box, &QMessageBox::finished, box, [box, buttons, alert](int) {
            // A clicked button that is not in the list gives -1, reported as 0. This happens with
            // an alert without titles, where the box adds its own OK button.
            const int index = buttons.indexOf(box->clickedButton());
            if (alert.onDismiss)
                alert.onDismiss(index < 0 ? 0 : index);
        });
        // Returns at once; the box deletes itself when closed, so nothing here keeps the pointer.
        box->open();
    });
}
