/*
 * Builds the page of label controls and hands each choice to the data source, which keeps the
 * state and does the work. The constructor fills the widgets from the data source before
 * connecting them, so the filling writes nothing back. News returns as signals: status text,
 * margin texts, the Mark Sent state and the call to rebuild the preview, which showPreview answers
 * by asking the data source for every cell. Export and DYMO printing also depend on the modifier
 * keys held at the click.
 */
#include "awards/qsl/LabelsPanel.h"

#include "awards/qsl/DymoConfigurationWindow.h"
#include "awards/qsl/LabelsDataSource.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The sliders move in hundredths of an inch.
constexpr int sliderSteps = 100;
// The table keeps this many columns for every sheet; showPreview hides those the chosen sheet
// doesn't have.
constexpr int previewColumns = 5;

} // namespace

// The data source is kept by reference and used by the connected lambdas, so it must outlive the
// panel.
LabelsPanel::LabelsPanel(LabelsDataSource &dataSource, QWidget *parent) : QWidget(parent), m_dataSource(dataSource)
{
    QStringList sheets;
    for (const LabelSheet::Size &size : LabelSheet::sizes())
        sheets << size.title;
    m_sheets = makePopup(sheets, dataSource.sheetTitle());
    m_formats = makePopup(LabelSheet::formatTitles(), dataSource.formatTitle());
    m_papers = makePopup(LabelSheet::paperTitles(), dataSource.paperTitle());
    // A choice travels as its title, not its index, so the titles shown here are also the keys the
    // data source is given.
    connect(m_sheets, &QComboBox::currentTextChanged, this, [this](const QString &t) { m_dataSource.setSheetTitle(t); });
    connect(m_formats, &QComboBox::currentTextChanged, this, [this](const QString &t) { m_dataSource.setFormatTitle(t); });
    connect(m_papers, &QComboBox::currentTextChanged, this, [this](const QString &t) { m_dataSource.setPaperTitle(t); });

    m_xSlider = new QSlider(Qt::Horizontal, this);
    m_ySlider = new QSlider(Qt::Horizontal, this);
    // The range 0 to 100 stands for margins of 0 to 1 inch.
    m_xSlider->setRange(0, sliderSteps);
    m_ySlider->setRange(0, sliderSteps);
    // Rounding matters: 0.29 * 100 comes out a hair below 29 in floating point, and cutting it off
    // would move the slider to 28.
    m_xSlider->setValue(qRound(dataSource.xMargin() * sliderSteps));
    m_ySlider->setValue(qRound(dataSource.yMargin() * sliderSteps));
    m_xText = new QLabel(this);
    m_yText = new QLabel(this);
    connect(m_xSlider, &QSlider::valueChanged, this, &LabelsPanel::marginsChanged);
    connect(m_ySlider, &QSlider::valueChanged, this, &LabelsPanel::marginsChanged);
    auto *boxes = new QCheckBox(QStringLiteral("Print boxes"), this);
    boxes->setChecked(dataSource.printBoxes());
    connect(boxes, &QCheckBox::toggled, this, [this](bool on) { m_dataSource.setPrintBoxes(on); });

    m_preview = new QTableWidget(0, previewColumns, this);
    m_preview->setObjectName(QStringLiteral("labelsPreviewTable"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The columns are known as "column_1" to "column_5"; their titles read
    // as the sheet's columns of labels.
    for (int k = 0; k < previewColumns; ++k) {
        auto *title = new QTableWidgetItem(QStringLiteral("Column %1").arg(k + 1));
        title->setData(Qt::UserRole, QStringLiteral("column_%1").arg(k + 1));
        m_preview->setHorizontalHeaderItem(k, title);
    }

    m_markSent = new QPushButton(QStringLiteral("Mark Sent"), this);
    auto *exportButton = new QPushButton(QStringLiteral("Export..."), this);
    exportButton->setToolTip(QStringLiteral("Export labels to tab-delimited (spreadsheet) file (alt key for CSV)"));
    auto *print = new QPushButton(QStringLiteral("Print"), this);
    auto *dymo = new QPushButton(QStringLiteral("DYMO Print"), this);
    dymo->setToolTip(QStringLiteral("Print one label per QSO on the DYMO printer (ctrl key to configure)"));
    m_status = new QLabel(this);
    connect(m_markSent, &QPushButton::clicked, this, [this] { m_dataSource.labelsMarkSent(); });
    connect(print, &QPushButton::clicked, this, [this] { m_dataSource.labelsPrint(); });
    // clicked carries no modifier keys, so the keyboard is asked for its present state.
    connect(exportButton, &QPushButton::clicked, this,
            [this] { labelsExport(QGuiApplication::queryKeyboardModifiers()); });
    connect(dymo, &QPushButton::clicked, this, [this] { labelsDymoPrint(QGuiApplication::queryKeyboardModifiers()); });

    auto *controls = new QGridLayout;
    controls->addWidget(new QLabel(QStringLiteral("Labels per page:"), this), 0, 0);
    controls->addWidget(m_sheets, 0, 1);
    controls->addWidget(new QLabel(QStringLiteral("Format:"), this), 0, 2);
    controls->addWidget(m_formats, 0, 3);
    controls->addWidget(new QLabel(QStringLiteral("Paper:"), this), 0, 4);
    controls->addWidget(m_papers, 0, 5);
    controls->addWidget(m_xSlider, 1, 0, 1, 2);
    controls->addWidget(m_xText, 1, 2);
    controls->addWidget(m_ySlider, 1, 3, 1, 2);
    controls->addWidget(m_yText, 1, 5);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(boxes);
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_markSent);
    buttons->addWidget(exportButton);
    buttons->addWidget(print);
    buttons->addWidget(dymo);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(m_preview, 1);
    layout->addLayout(buttons);

    connect(&dataSource, &LabelsDataSource::statusChanged, m_status, &QLabel::setText);
    connect(&dataSource, &LabelsDataSource::previewChanged, this, &LabelsPanel::showPreview);
    connect(&dataSource, &LabelsDataSource::markSentEnabled, m_markSent, &QWidget::setEnabled);
    connect(&dataSource, &LabelsDataSource::marginTextsChanged, this, [this](const QString &x, const QString &y) {
        m_xText->setText(x);
        m_yText->setText(y);
    });
    // marginTextsChanged reports only later changes, so the first texts are fetched here.
    m_xText->setText(dataSource.sheet().xMarginText());
    m_yText->setText(dataSource.sheet().yMarginText());
}

// The pop-up isn't editable, so a current title that matches no item leaves the first item chosen.
QComboBox *LabelsPanel::makePopup(const QStringList &titles, const QString &current)
{
    auto *popup = new QComboBox(this);
    popup->addItems(titles);
    popup->setCurrentText(current);
    return popup;
}

void LabelsPanel::marginsChanged()
{
    // Both margins go together, whichever slider moved. The cast keeps the fraction: 37 becomes
    // 0.37, where whole-number division would give 0.
    m_dataSource.setMargins(double(m_xSlider->value()) / sliderSteps, double(m_ySlider->value()) / sliderSteps);
}

void LabelsPanel::showPreview()
{
    const LabelSheet sheet = m_dataSource.sheet();
    const int rows = m_dataSource.previewRowCount();
    // Shrinking the row count deletes the items of the dropped rows.
    m_preview->setRowCount(rows);
    const int width = qRound(LabelSheet::screenDensity * sheet.labelWidth());
    QFont font(QStringLiteral("Helvetica Neue"));
    // Qt refuses a point size of zero or less, so a tiny screen font is held at 1.
    font.setPointSize(qMax(1, int(m_dataSource.screenFontSize())));
    // Four lines of the cell font, each with a little lead.
    const QFontMetricsF metrics(font);
    // Ascent and descent are rounded up separately so that no line is cut. With 9.2 and 2.4 a line
    // takes 10 + 3 + 5 = 18 pixels and the row 72.
    const int height = 4 * int(std::ceil(metrics.ascent()) + std::ceil(metrics.descent()) + 5);
    m_preview->setFont(font);
    for (int k = 0; k < previewColumns; ++k) {
        // On a sheet of three columns, k = 3 and k = 4 are hidden.
        m_preview->setColumnHidden(k, k >= sheet.columns());
        m_preview->setColumnWidth(k, width);
    }
    for (int row = 0; row < rows; ++row) {
        m_preview->setRowHeight(row, height);
        // Hidden columns are filled too, so previewText is asked for columns past the sheet's
        // last. The table owns its items and deletes the one each new item replaces.
        for (int k = 0; k < previewColumns; ++k)
            m_preview->setItem(row, k, new QTableWidgetItem(m_dataSource.previewText(row, k)));
    }
}

void LabelsPanel::labelsExport(Qt::KeyboardModifiers modifiers)
{
    // Asked first, so that no dialog opens when there is nothing to export.
    if (!m_dataSource.canExport())
        return;
    // Fixed at the click: the title, suffix, filter and the export itself all follow this value,
    // even if the key is released while the dialog is open.
    const bool csv = modifiers.testFlag(Qt::AltModifier);
    auto *dialog = new QFileDialog(this, csv ? QStringLiteral("Export Labels to CSV Text File")
                                             : QStringLiteral("Export Labels to Tab-delimited Text File (option key for CSV)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("labelsExportDialog"));
    // The check box below is put into the dialog's own grid layout, which a native dialog would
    // not show.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Added by the dialog when the typed name has no suffix.
    dialog->setDefaultSuffix(csv ? QStringLiteral("csv") : QStringLiteral("txt"));
    dialog->setNameFilter(csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("Text (*.txt)"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("Create File:"));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
    dialog->selectFile(m_dataSource.proposedExportName());
    auto *display = new QCheckBox(QStringLiteral("Open the file in the text editor"), dialog);
    display->setChecked(m_dataSource.exportDisplay());
    if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout()))
        grid->addWidget(display, grid->rowCount(), 0, 1, -1);
    // fileSelected comes only when the dialog is accepted, so cancelling writes nothing. The check
    // box belongs to the dialog and still exists at that moment.
    connect(dialog, &QFileDialog::fileSelected, this,
            [this, csv, display](const QString &path) { m_dataSource.exportLabels(path, csv, display->isChecked()); });
    // open returns at once, which is why the dialog lives on the heap and deletes itself on
    // closing.
    dialog->open();
}

// Null until the first click with Ctrl, and again if the window has been deleted.
DymoConfigurationWindow *LabelsPanel::dymoWindow() const { return m_dymoWindow; }

void LabelsPanel::labelsDymoPrint(Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::ControlModifier)) {
        // One window is made and reused; the guarded pointer turns null if it is deleted, and then
        // a new one is made.
        if (!m_dymoWindow)
            m_dymoWindow = new DymoConfigurationWindow(m_dataSource, this);
        m_dymoWindow->show();
        m_dymoWindow->raise();
        // Configuring must not print as well.
        return;
    }
    m_dataSource.labelsDymoPrint();
}
