#pragma once

class QWidget;

// What the delegate asks of the QSL card designer.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullQslCardControl answers in its place.
class QslCardControl
{
public:
    virtual ~QslCardControl() = default;

    // Redraws the card preview.
    virtual void drawQSL() = 0;
    virtual void shutDown() = 0;
    // The image view that shows the card; none while the designer is absent.
    virtual QWidget *qslImageView() const = 0;
    // The count of selected contacts the QSL page shows.
    virtual void showSelectedCount() = 0;
    // Rebuilds the label sheet from the selected contacts.
    virtual void reloadLabelsData() = 0;
};
