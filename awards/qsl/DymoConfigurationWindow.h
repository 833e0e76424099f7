#pragma once

#include <QWidget>

class LabelsDataSource;
class QLineEdit;
class QSpinBox;

// The DYMO settings: the label's text rectangle (left, top, width, height in
// points), stored at once, the printer queue, Defaults and OK.
class DymoConfigurationWindow : public QWidget
{
    Q_OBJECT

public:
    explicit DymoConfigurationWindow(LabelsDataSource &dataSource, QWidget *parent = nullptr);

    QSpinBox *leftField() const { return m_left; }
    QSpinBox *topField() const { return m_top; }
    QSpinBox *widthField() const { return m_width; }
    QSpinBox *heightField() const { return m_height; }
    void dymoDefaultsPressed();

private:
    void showStored();
    void dymoDimensionsChanged();

    LabelsDataSource &m_dataSource;
    QSpinBox *m_left = nullptr;
    QSpinBox *m_top = nullptr;
    QSpinBox *m_width = nullptr;
    QSpinBox *m_height = nullptr;
    QLineEdit *m_queue = nullptr;
};
