#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;

// The preferences page of the UTC clock, the speech voice and the WSJT-X
// listener's debug output. The controls only show and report; the set-up
// operations bind them to their settings.
class ClockAndSpeechPage : public QWidget
{
    Q_OBJECT

public:
    explicit ClockAndSpeechPage(QWidget *parent = nullptr);

    QComboBox *utcFontPopup = nullptr;
    QCheckBox *includeSecondsButton = nullptr;
    QCheckBox *includeLocalButton = nullptr;
    QCheckBox *showUTCClockButton = nullptr;
    QComboBox *voicesPopUp = nullptr;
    QCheckBox *wsjtDebugCheckBox = nullptr;
    QCheckBox *wsjtLogAdifCheckBox = nullptr;
};
