/*
 * Runs the log dialogs modally and turns the user's answer into a plain value. The file panels
 * share setUpLogPanel() for their common texts and filter and chosenPath() for running; the modes
 * and names are set in between, so exec() starts with a finished panel. A cancelled file panel
 * gives an empty path, and a declined deletion gives false.
 */
#include "log/commands/LogFilePanels.h"

#include "log/window/LogRowActions.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QString kLogFilter = QStringLiteral("Vellumar log (*.sql)");

// The panels are Qt's own, not the desktop's: the merge panel carries a check
// box, and every panel then looks and behaves the same.
void setUpLogPanel(QFileDialog &panel, const QString &title, const QString &accept, const QString &nameLabel)
{
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setWindowTitle(title);
    panel.setNameFilter(kLogFilter);
    // A name typed without an extension gets this one: "contest" comes back as "contest.sql".
    panel.setDefaultSuffix(QStringLiteral("sql"));
    panel.setLabelText(QFileDialog::Accept, accept);
    panel.setLabelText(QFileDialog::FileName, nameLabel);
}

QString chosenPath(QFileDialog &panel)
{
    // The list is tested as well, because constFirst() must not be called on an empty one.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return {};
    return panel.selectedFiles().constFirst();
}

} // namespace

QString DialogLogFilePanels::chooseLogFileToOpen(const QString &folder)
{
    QFileDialog panel(m_parent, QString(), folder);
    setUpLogPanel(panel, QStringLiteral("Open Log File"), QStringLiteral("Open"), QStringLiteral("Log File:"));
    panel.setObjectName(QStringLiteral("log_open_panel"));
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    return chosenPath(panel);
}

QString DialogLogFilePanels::chooseNewLogFile(const QString &folder, const QString &suggestedName,
                                              const QString &message)
{
    QFileDialog panel(m_parent, QString(), folder);
    setUpLogPanel(panel, message, QStringLiteral("New"), QStringLiteral("Create File:"));
    panel.setObjectName(QStringLiteral("log_new_panel"));
    // AnyFile admits a name that does not exist yet; with AcceptSave, Qt asks before an existing
    // file is chosen.
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.selectFile(suggestedName + QStringLiteral(".sql"));
    return chosenPath(panel);
}

LogFilePanels::MergeChoice DialogLogFilePanels::chooseLogFileToMerge(const QString &folder, bool selectDupes)
{
    QFileDialog panel(m_parent, QString(), folder);
    setUpLogPanel(panel, QStringLiteral("Merge Log File"), QStringLiteral("Merge"), QStringLiteral("Merge File:"));
    panel.setObjectName(QStringLiteral("log_merge_panel"));
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    // The panel owns the box and deletes it on return, so its state must be read before this
    // method ends.
    auto *selectDupesBox = new QCheckBox(QStringLiteral("Select duplicate QSOs after the merge"), &panel);
    selectDupesBox->setObjectName(QStringLiteral("log_merge_select_dupes"));
    selectDupesBox->setChecked(selectDupes);
    // Qt's own dialog uses a grid layout; adding at rowCount() opens a new row below the others,
    // across the full width.
    if (auto *grid = qobject_cast<QGridLayout *>(panel.layout()))
        grid->addWidget(selectDupesBox, grid->rowCount(), 0, 1, grid->columnCount());
    MergeChoice choice;
    choice.path = chosenPath(panel);
    // Filled in after a cancel too, so callers must look at the path first.
    choice.selectDupes = selectDupesBox->isChecked();
    return choice;
}

bool DialogLogFilePanels::confirmDeletion(qsizetype count)
{
    const UserAlert alert = LogRowActions::deleteConfirmationAlert(count);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Delete QSOs"), alert.message, QMessageBox::NoButton, m_parent);
    box.setObjectName(QStringLiteral("log_delete_confirmation"));
    box.setInformativeText(alert.informativeText);
    // value() gives an empty text instead of reading past the end if the alert names fewer than
    // two buttons.
    QPushButton *ok = box.addButton(alert.buttons.value(0), QMessageBox::AcceptRole);
    box.addButton(alert.buttons.value(1), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.exec();
    // Closing the box in another way than with this button counts as a refusal.
    return box.clickedButton() == ok;
}
