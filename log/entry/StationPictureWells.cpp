/*
 * Builds a panel of three picture wells, each with a caption beneath it, and keeps it in step with
 * a StationPictures object. Well 0 is the large one at the top; wells 1 and 2 share a row below
 * the progress bar. The index ties the two sides together: signals from StationPictures carry it
 * in to pick the well and caption to change, and clicks carry it out through wellPressed and
 * captionClicked. The pictures themselves stay in StationPictures and are read when a well is
 * reported changed.
 */
#include "log/entry/StationPictureWells.h"

#include "log/entry/PictureWell.h"
#include "log/entry/StationPictures.h"

#include <QEvent>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

StationPictureWells::StationPictureWells(StationPictures *pictures, QObject *parent)
    : QObject(parent)
    , m_pictures(pictures)
    , m_panel(new QWidget)
{
    m_panel->setObjectName(QStringLiteral("qslPicturePanel"));
    // A call-sign card fills the current station's well.
    pictures->setFirstWellBounds(QRectF(0, 0, wellWidth, wellHeight));
    m_progress = new QProgressBar(m_panel);
    m_progress->setObjectName(QStringLiteral("qslProgresIndicator"));
    // An equal minimum and maximum put the bar in Qt's busy mode, which shows activity without a
    // percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(6);
    m_progress->setVisible(false);
    auto *before = new QHBoxLayout;
    before->setSpacing(captionGap);
    const QSize previous(previousWellWidth, previousWellHeight);
    before->addLayout(makeWell(1, "imageView1", "qsl1PicTextField", previous));
    before->addLayout(makeWell(2, "imageView2", "qsl2PicTextField", previous));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(captionGap);
    layout->addLayout(makeWell(0, "imageView", "qslPicTextField", QSize(wellWidth, wellHeight)));
    layout->addWidget(m_progress);
    layout->addLayout(before);
    layout->addStretch(1);

    connect(pictures, &StationPictures::wellChanged, this, &StationPictureWells::showWell);
    connect(pictures, &StationPictures::captionChanged, this, [this](int index, const QString &text) {
        if (QLineEdit *edit = caption(index)) {
            // A caption wider than its well shows its start, the call; the
            // tool tip holds it whole.
            edit->setText(text);
            edit->setCursorPosition(0);
            edit->setToolTip(text);
        }
    });
    connect(pictures, &StationPictures::spinningChanged, m_progress, &QWidget::setVisible);
    connect(pictures, &StationPictures::wellVisibilityChanged, this, [this](int index, bool visible) {
        if (PictureWell *w = well(index))
            w->setVisible(visible);
        if (QLineEdit *edit = caption(index))
            edit->setVisible(visible);
    });
}

// Deletes the panel only while it has no parent. A parent widget deletes its own children, and if
// that has already happened the guarded pointer is null.
StationPictureWells::~StationPictureWells()
{
    // The panel lives in the main window once placed there.
    if (m_panel && !m_panel->parent())
        delete m_panel.data();
}

// The index must be 0 to 2 and is used once per well. The returned layout has no parent until the
// caller adds it to another layout.
QLayout *StationPictureWells::makeWell(int index, const char *wellName, const char *captionName, QSize size)
{
    auto *well = new PictureWell(m_panel);
    well->setObjectName(QLatin1String(wellName));
    well->setFixedSize(size);
    m_wells[size_t(index)] = well;
    QLineEdit *edit = makeCaption(size.width());
    edit->setObjectName(QLatin1String(captionName));
    m_captions[size_t(index)] = edit;
    auto *column = new QVBoxLayout;
    column->setSpacing(captionGap);
    column->addWidget(well);
    column->addWidget(edit);
    // Must follow the two assignments above, as it looks up the well and caption by index.
    watchClicks(index);
    return column;
}

QLineEdit *StationPictureWells::makeCaption(int width)
{
    auto *edit = new QLineEdit(m_panel);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFrame(false);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    edit->setFixedSize(width, captionHeight);
    return edit;
}

void StationPictureWells::watchClicks(int index)
{
    connect(m_wells[size_t(index)], &QAbstractButton::clicked, this, [this, index] { emit wellPressed(index); });
    // QLineEdit has no clicked signal, so mouse releases on it are caught in eventFilter.
    m_captions[size_t(index)]->installEventFilter(this);
}

bool StationPictureWells::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int index = 0; index < 3; ++index) {
            if (watched == m_captions[size_t(index)])
                emit captionClicked(index);
        }
    }
    // The event is passed on after the signal, so the caption still handles the mouse as a normal
    // line edit.
    return QObject::eventFilter(watched, event);
}

void StationPictureWells::showWell(int index)
{
    PictureWell *w = well(index);
    if (!w)
        return;
    const StationPictures::Well &state = m_pictures->well(index);
    // The new picture is set before the fade starts, so the fade brings in the new image.
    w->setPicture(state.image, state.scaled);
    w->fadeIn();
}
