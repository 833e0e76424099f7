#pragma once

#include <QWidget>

class ColorWell;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSLController;

// The QSL page: the card's preview and settings, the contact and station it
// shows, and the print, e-mail and mark-sent buttons.
class QSLPanel : public QWidget
{
    Q_OBJECT

public:
    explicit QSLPanel(QSLController &controller, QWidget *parent = nullptr);

    // The preview, the view the delegate's qsl_image answers.
    QWidget *imageView() const;
    QLabel *statusField() const { return m_status; }
    QPushButton *markSentButton() const { return m_markSent; }
    QCheckBox *includeGridBox() const { return m_includeGrid; }

private:
    void buildPreview(class QVBoxLayout *column);
    QWidget *buildCardBox();
    QWidget *buildContactBox();
    QWidget *buildOutputBox();
    void showPrefs();
    void showContact();
    void chooseImage();

    QSLController &m_controller;
    QLabel *m_imageView = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_alphaLabel = nullptr;
    QSlider *m_alpha = nullptr;
    QList<QCheckBox *> m_switches;
    QCheckBox *m_includeGrid = nullptr;
    ColorWell *m_boxColor = nullptr;
    QLineEdit *m_remarks = nullptr;
    QLineEdit *m_emailNote = nullptr;
    QComboBox *m_fonts = nullptr;
    QLineEdit *m_pageWidth = nullptr;
    QLineEdit *m_pageHeight = nullptr;
    QLabel *m_widthUnit = nullptr;
    QLabel *m_heightUnit = nullptr;
    QLineEdit *m_picturePath = nullptr;
    QList<QLineEdit *> m_contactFields;
    QList<QLineEdit *> m_stationFields;
    QPushButton *m_markSent = nullptr;
};
