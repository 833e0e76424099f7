#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <array>

class PictureWell;
class QLineEdit;
class QProgressBar;
class StationPictures;

// The picture wells on screen: the first well with its caption and spinning
// indicator in the entry panel, the second and third with their captions on
// the main window's content view (setUpQSLButtons). They show what
// StationPictures holds and hide the wells that do not fit the main window,
// checked at set-up and on every resize of the window.
class StationPictureWells : public QObject
{
    Q_OBJECT

public:
    // Well geometry in the main window's content view.
    static constexpr int wellWidth = 468;
    static constexpr int wellHeight = 274;
    static constexpr int wellTop = 48;
    static constexpr int captionHeight = 16;
    static constexpr int captionGap = 2;
    static constexpr int secondWellX = 895;
    static constexpr int thirdWellX = 1375;

    explicit StationPictureWells(StationPictures *pictures, QObject *parent = nullptr);
    ~StationPictureWells() override;

    // The first well, its caption and the indicator, for the entry panel.
    QWidget *firstWellPanel() const { return m_firstPanel; }
    // Adds the second and third wells and captions to the window's content
    // view and follows the window's size.
    void setUpQSLButtons(QWidget *mainWindow);
    void checkQSLImageButtonVisibility();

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
    QLineEdit *makeCaption(QWidget *parent);
    void watchClicks(int index);
    void showWell(int index);

    StationPictures *m_pictures;
    QPointer<QWidget> m_firstPanel;
    QPointer<QWidget> m_mainWindow;
    std::array<PictureWell *, 3> m_wells{};
    std::array<QLineEdit *, 3> m_captions{};
    QProgressBar *m_progress = nullptr;
};
