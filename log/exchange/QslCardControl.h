#pragma once

// What the delegate asks of the QSL card designer.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullQslCardControl answers in its place.
class QslCardControl
{
public:
    virtual ~QslCardControl() = default;

    virtual void drawQSL() = 0;
    virtual void shutDown() = 0;
};
