#pragma once

#include "log/exchange/QslCardControl.h"

// The QslCardControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullQslCardControl : public QslCardControl
{
public:
    void drawQSL() override {}
    void shutDown() override {}
    QWidget *qslImageView() const override { return nullptr; }
    void showSelectedCount() override {}
    void reloadLabelsData() override {}
};
