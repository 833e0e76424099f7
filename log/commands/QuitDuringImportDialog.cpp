/*
 * Shows the alert as a modal message box and turns the pressed button back into its index in the
 * alert's list, which QuitDuringImport reads as its Answer.
 */
#include "log/commands/QuitDuringImportDialog.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

QuitDuringImport::AskUser QuitDuringImportDialog::over(QWidget *parent)
{
    // The QPointer becomes null if the window is destroyed before the question is asked; the box
    // then opens without a parent.
    return [parent = QPointer<QWidget>(parent)](const UserAlert &alert) { return ask(parent, alert); };
}

int QuitDuringImportDialog::ask(QWidget *parent, const UserAlert &alert)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("quit_during_import"));
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Quit Vellumar"));
    box.setText(alert.message);
    box.setInformativeText(alert.informativeText);
    QList<QAbstractButton *> buttons;
    for (const QString &title : alert.buttons)
        buttons.append(box.addButton(title, QMessageBox::ActionRole));
    box.setDefaultButton(qobject_cast<QPushButton *>(buttons.value(QuitDuringImport::QuitWhenImportEnds)));
    box.setEscapeButton(buttons.value(QuitDuringImport::KeepImporting));
    box.exec();
    const qsizetype index = buttons.indexOf(box.clickedButton());
    // The index is -1 when no listed button was clicked, and that counts as going on with the
    // import.
    return index < 0 ? QuitDuringImport::KeepImporting : int(index);
}
