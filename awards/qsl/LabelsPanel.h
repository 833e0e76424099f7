#pragma once

#include <QPointer>
#include <QWidget>

class DymoConfigurationWindow;
class LabelsDataSource;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTableWidget;

// The Labels page: sheet, format and paper pop-ups, the margin sliders, the
// print-boxes box, the preview table and the mark sent, export, print and
// DYMO buttons with the status line.
class LabelsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit LabelsPanel(LabelsDataSource &dataSource, QWidget *parent = nullptr);

    QTableWidget *previewTable() const { return m_preview; }
    QLabel *statusTextField() const { return m_status; }
    // Alt held at the click exports comma-separated text.
    void labelsExport(Qt::KeyboardModifiers modifiers);
    // Ctrl held at the click opens the DYMO configuration window.
    void labelsDymoPrint(Qt::KeyboardModifiers modifiers);
    DymoConfigurationWindow *dymoWindow() const;

private:
    QComboBox *makePopup(const QStringList &titles, const QString &current);
    void showPreview();
    void marginsChanged();

    LabelsDataSource &m_dataSource;
    QComboBox *m_sheets = nullptr;
    QComboBox *m_formats = nullptr;
    QComboBox *m_papers = nullptr;
    QSlider *m_xSlider = nullptr;
    QSlider *m_ySlider = nullptr;
    QLabel *m_xText = nullptr;
    QLabel *m_yText = nullptr;
    QTableWidget *m_preview = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_markSent = nullptr;
    QPointer<DymoConfigurationWindow> m_dymoWindow;
};
