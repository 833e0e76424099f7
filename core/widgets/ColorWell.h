#pragma once

#include <QColor>
#include <QToolButton>

// A colour well: a button showing a colour swatch; a click opens the colour
// dialog and a colour picked there becomes the well's colour.
class ColorWell : public QToolButton
{
    Q_OBJECT

public:
    explicit ColorWell(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    // Shows the colour; does not emit colorPicked.
    void setColor(const QColor &color);

signals:
    // The operator picked a colour.
    void colorPicked(const QColor &color);

private:
    void pickColor();
    void updateSwatch();

    QColor m_color = Qt::white;
};
