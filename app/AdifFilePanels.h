#pragma once

#include "log/exchange/AdifExport.h"
#include "log/exchange/AdifImport.h"

#include <QString>

class QWidget;

// The panels of the ADIF commands: the export file with its two check boxes
// (addresses, leave out QSOs marked ignore), the import file with its two
// (addresses, reject duplicates), the confirmation file. The program shows
// Qt's own file panels (the native ones carry no check boxes); tests answer
// them without a screen. Main thread; an empty path is Cancel.
class AdifFilePanels
{
public:
    struct ExportChoice
    {
        QString path;
        AdifExport::Options options;
    };
    struct ImportChoice
    {
        QString path;
        AdifImport::Options options;
    };

    virtual ~AdifFilePanels() = default;

    virtual ExportChoice chooseAdifExportFile(const QString &message, const AdifExport::Options &options) = 0;
    virtual ImportChoice chooseAdifImportFile(const AdifImport::Options &options) = 0;
    virtual QString chooseAdifConfirmationFile() = 0;
};

class DialogAdifFilePanels : public AdifFilePanels
{
public:
    explicit DialogAdifFilePanels(QWidget *parent)
        : m_parent(parent)
    {
    }

    ExportChoice chooseAdifExportFile(const QString &message, const AdifExport::Options &options) override;
    ImportChoice chooseAdifImportFile(const AdifImport::Options &options) override;
    QString chooseAdifConfirmationFile() override;

private:
    QWidget *m_parent;
};
