#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <array>

class PictureWell;
class QLayout;
class QLineEdit;
class QProgressBar;
class StationPictures;

// The picture wells on screen, all three in one panel of their own (beside
// the main window's tabs): the current station's well with its caption and
// spinning indicator, and under it the two stations before, smaller, each
// with its caption. Nothing is drawn over the window's other views. They show
// what StationPictures holds.
class StationPictureWells : public QObject
{
    Q_OBJECT

public:
    // The current station's well; the two before share its width.
    static constexpr int wellWidth = 180;
    static constexpr int wellHeight = 105;
    static constexpr int captionHeight = 16;
    static constexpr int captionGap = 2;
    static constexpr int previousWellWidth = (wellWidth - captionGap) / 2;
    static constexpr int previousWellHeight = wellHeight / 2;

    explicit StationPictureWells(StationPictures *pictures, QObject *parent = nullptr);
    ~StationPictureWells() override;

    // The panel of the three wells, their captions and the indicator.
    QWidget *panel() const { return m_panel; }

    PictureWell *well(int index) const { return m_wells[size_t(index)]; }
    QLineEdit *caption(int index) const { return m_captions[size_t(index)]; }
    QProgressBar *progressIndicator() const { return m_progress; }

signals:
    // The operator pressed a well, or clicked a caption (0 to 2).
    void wellPressed(int index);
    void captionClicked(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *makeCaption(int width);
    QLayout *makeWell(int index, const char *wellName, const char *captionName, QSize size);
    void watchClicks(int index);
    void showWell(int index);

    StationPictures *m_pictures;
    QPointer<QWidget> m_panel;
    std::array<PictureWell *, 3> m_wells{};
    std::array<QLineEdit *, 3> m_captions{};
    QProgressBar *m_progress = nullptr;
};
