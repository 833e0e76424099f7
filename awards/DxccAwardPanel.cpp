/*
 * Asks for a file name and hands the DXCC report over to the data source. The base class gets a
 * callback that leads back to dxccReport, with its flag choosing CSV or tab-delimited text. The
 * outcome comes back through a second callback, which shows a warning when the error text is not
 * empty.
 */
#include "awards/DxccAwardPanel.h"

#include "awards/AwardsDXCCDataSource.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QCheckBox>
#include <QPointer>

DxccAwardPanel::DxccAwardPanel(AwardsDXCCDataSource &dataSource, QWidget *parent)
    : AwardTablePanel(dataSource, [this](bool alternate) { dxccReport(alternate); }, parent)
    , m_dataSource(dataSource)
{
    // optionBox may give null, and then no tooltip is set.
    if (QCheckBox *allBands = optionBox(AwardsDXCCDataSource::allBandsOption.name))
        allBands->setToolTip(AwardsDXCCDataSource::allBandsToolTip(dataSource.dxccOptions().allBands));
}

void DxccAwardPanel::dxccReport(bool csv)
{
    // A free-standing window, not a sheet.
    QFileDialog dialog(nullptr, csv ? QStringLiteral("Export DXCC Report to CSV Text File")
                                    : QStringLiteral("Export DXCC Report to Tab Delimited Text File (option key for CSV)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Create Report File:"));
    dialog.setNameFilter(csv ? QStringLiteral("CSV text (*.csv)") : QStringLiteral("Text (*.txt)"));
    // Added when the typed name has no suffix, so "Vellumar DXCC Report" is saved with .csv or
    // .txt.
    dialog.setDefaultSuffix(csv ? QStringLiteral("csv") : QStringLiteral("txt"));
    dialog.setDirectory(QDir::homePath());
    dialog.selectFile(QStringLiteral("Vellumar DXCC Report"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // The callback may run after the panel is gone. The QPointer is null by then, and the error is
    // dropped.
    QPointer<DxccAwardPanel> self(this);
    m_dataSource.dxccReport(path, csv ? DxccReport::Form::CommaSeparated : DxccReport::Form::TabSeparated,
                            [self](const QString &error) {
                                // The operator hears of a report that was not written.
                                if (self && !error.isEmpty())
                                    QMessageBox::warning(self, QStringLiteral("DXCC Report"), error);
                            });
}
