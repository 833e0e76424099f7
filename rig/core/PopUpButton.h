#pragma once

#include <QComboBox>

// A pop-up that says when its list is about to open, so an item's title can
// be set just before the operator sees it.
class PopUpButton : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    void showPopup() override;

signals:
    void willPopUp(PopUpButton *popup);
};
