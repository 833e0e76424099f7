/*
 * Builds a preferences page with three groups, for the UTC clock, the speech voice and WSJT-X. It
 * only creates, names and arranges the controls: both pop-ups start empty, and no setting is read
 * or stored and no signal connected here. Whoever uses the page has to fill and connect them.
 */
#include "app/ClockAndSpeechPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

ClockAndSpeechPage::ClockAndSpeechPage(QWidget *parent)
    : QWidget(parent)
    , utcFontPopup(new QComboBox(this))
    , includeSecondsButton(new QCheckBox(QStringLiteral("Include seconds"), this))
    , includeLocalButton(new QCheckBox(QStringLiteral("Include local time"), this))
    , showUTCClockButton(new QCheckBox(QStringLiteral("Show the UTC clock"), this))
    , voicesPopUp(new QComboBox(this))
    , wsjtDebugCheckBox(new QCheckBox(QStringLiteral("WSJT-X debug output"), this))
    , wsjtLogAdifCheckBox(new QCheckBox(QStringLiteral("Log contacts from WSJT-X Logged ADIF messages"), this))
{
    // Object names let other code reach a control through findChild(), independent of the visible
    // label, so changing one breaks any lookup that uses it.
    setObjectName(QStringLiteral("clock_and_speech_page"));
    utcFontPopup->setObjectName(QStringLiteral("utc_clock_font"));
    includeSecondsButton->setObjectName(QStringLiteral("utc_clock_include_seconds"));
    includeLocalButton->setObjectName(QStringLiteral("utc_clock_include_local"));
    showUTCClockButton->setObjectName(QStringLiteral("utc_panel_visible"));
    voicesPopUp->setObjectName(QStringLiteral("selected_voice"));
    wsjtDebugCheckBox->setObjectName(QStringLiteral("wsjt_debug"));
    wsjtLogAdifCheckBox->setObjectName(QStringLiteral("wsjt_log_adif"));
    wsjtLogAdifCheckBox->setToolTip(
        QStringLiteral("On: contacts come from the Logged ADIF message; off: from the QSO Logged message"));

    auto *clock = new QGroupBox(QStringLiteral("UTC Clock"), this);
    // Adding a control to a group's layout moves it from the page to that group box. It is still
    // destroyed with the page, and a recursive findChild() still finds it.
    auto *clockLayout = new QFormLayout(clock);
    clockLayout->addRow(QStringLiteral("Font:"), utcFontPopup);
    // A row without a label spans both columns of the form.
    clockLayout->addRow(includeSecondsButton);
    clockLayout->addRow(includeLocalButton);
    clockLayout->addRow(showUTCClockButton);

    auto *speech = new QGroupBox(QStringLiteral("Speech"), this);
    auto *speechLayout = new QFormLayout(speech);
    speechLayout->addRow(QStringLiteral("Voice:"), voicesPopUp);

    auto *wsjt = new QGroupBox(QStringLiteral("WSJT-X"), this);
    auto *wsjtLayout = new QVBoxLayout(wsjt);
    wsjtLayout->addWidget(wsjtDebugCheckBox);
    wsjtLayout->addWidget(wsjtLogAdifCheckBox);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(clock);
    layout->addWidget(speech);
    layout->addWidget(wsjt);
    // The stretch takes up spare height, keeping the groups together at the top.
    layout->addStretch(1);
}
