/*
 * Emits willPopUp before the list opens, so a directly connected listener can still retitle items.
 */
#include "rig/core/PopUpButton.h"

void PopUpButton::showPopup()
{
    emit willPopUp(this);
    QComboBox::showPopup();
}
