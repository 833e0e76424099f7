#pragma once

#include "core/Setting.h"
#include "core/widgets/ColorSetting.h"

#include <QColor>

// The QSL card's settings in the preference store, read at each use.
class QSLCardSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    Setting<bool> includeCall{*this, "qsl_include_call", true, SettingReads::fromStore};
    Setting<bool> includeGrid{*this, "qsl_include_grid", true, SettingReads::fromStore};
    Setting<bool> includeImage{*this, "qsl_include_image", true, SettingReads::fromStore};
    Setting<bool> callAtBottom{*this, "qsl_call_at_bottom", false, SettingReads::fromStore};
    Setting<bool> darkText{*this, "qsl_dark_text", false, SettingReads::fromStore};
    Setting<bool> darkCall{*this, "qsl_dark_call", false, SettingReads::fromStore};
    Setting<bool> useSelected{*this, "qsl_use_selected", false, SettingReads::fromStore};
    // The slider's "transparency" of the background picture, 0 to 1.
    Setting<double> imageAlpha{*this, "qsl_image_alpha", 0.0, SettingReads::fromStore};
    ColorSetting boxColor{*this, "qsl_color_well_color"};
    Setting<QString> imagePath{*this, "qsl_image_path", QString(), SettingReads::fromStore};
    Setting<QString> fontName{*this, "qsl_popup_font_name", QStringLiteral("Helvetica"), SettingReads::fromStore};
    Setting<QString> remarks{*this, "qsl_remarks_string", QString(), SettingReads::fromStore};
    Setting<QString> emailNote{*this, "email_note_string", QStringLiteral("Thank you for the QSO."),
                               SettingReads::fromStore};
    Setting<QString> pageWidthCm{*this, "qsl_page_width_cm", QStringLiteral("13.97"), SettingReads::fromStore};
    Setting<QString> pageHeightCm{*this, "qsl_page_height_cm", QStringLiteral("8.89"), SettingReads::fromStore};
    Setting<QString> pageWidthIn{*this, "qsl_page_width_in", QStringLiteral("5.5"), SettingReads::fromStore};
    Setting<QString> pageHeightIn{*this, "qsl_page_height_in", QStringLiteral("3.5"), SettingReads::fromStore};
    Setting<QString> picturePreamble{
        *this, "qsl_picture_preamble_string",
        QStringLiteral("\n\nAttached below is my electronic QSL card, hope to work you again soon.\n\n"),
        SettingReads::fromStore};

    // The data box's fill: the stored colour; else the one the four older
    // keys describe (clamped, then stored in today's form); else opaque white.
    QColor loadBoxColor();
};
