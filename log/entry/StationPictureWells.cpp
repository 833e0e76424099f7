#include "log/entry/StationPictureWells.h"

#include "log/entry/PictureWell.h"
#include "log/entry/StationPictures.h"

#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

StationPictureWells::StationPictureWells(StationPictures *pictures, QObject *parent)
    : QObject(parent)
    , m_pictures(pictures)
    , m_firstPanel(new QWidget)
{
    m_firstPanel->setObjectName(QStringLiteral("qslPicturePanel"));
    auto *first = new PictureWell(m_firstPanel);
    first->setObjectName(QStringLiteral("imageView"));
    first->setFixedSize(wellWidth, wellHeight);
    m_wells[0] = first;
    m_captions[0] = makeCaption(m_firstPanel);
    m_captions[0]->setObjectName(QStringLiteral("qslPicTextField"));
    m_progress = new QProgressBar(m_firstPanel);
    m_progress->setObjectName(QStringLiteral("qslProgresIndicator"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(6);
    m_progress->setVisible(false);
    auto *layout = new QVBoxLayout(m_firstPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(captionGap);
    layout->addWidget(first);
    layout->addWidget(m_captions[0]);
    layout->addWidget(m_progress);
    layout->addStretch(1);
    watchClicks(0);

    connect(pictures, &StationPictures::wellChanged, this, &StationPictureWells::showWell);
    connect(pictures, &StationPictures::captionChanged, this, [this](int index, const QString &text) {
        if (QLineEdit *edit = caption(index))
            edit->setText(text);
    });
    connect(pictures, &StationPictures::spinningChanged, m_progress, &QWidget::setVisible);
    connect(pictures, &StationPictures::wellVisibilityChanged, this, [this](int index, bool visible) {
        if (PictureWell *w = well(index))
            w->setVisible(visible);
        if (QLineEdit *edit = caption(index))
            edit->setVisible(visible);
    });
}

StationPictureWells::~StationPictureWells()
{
    // The first panel lives in the entry panel once placed there.
    if (m_firstPanel && !m_firstPanel->parent())
        delete m_firstPanel.data();
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
}

QLineEdit *StationPictureWells::makeCaption(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFrame(false);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    edit->setFixedSize(wellWidth, captionHeight);
    return edit;
}

void StationPictureWells::setUpQSLButtons(QWidget *mainWindow)
{
    auto *window = qobject_cast<QMainWindow *>(mainWindow);
    QWidget *content = window && window->centralWidget() ? window->centralWidget() : mainWindow;
    if (!content)
        return;
    m_mainWindow = mainWindow;
    const int captionTop = wellTop + wellHeight + captionGap;
    const std::pair<int, const char *> names[] = {{secondWellX, "imageView1"}, {thirdWellX, "imageView2"}};
    for (int index = 1; index < 3; ++index) {
        const int x = names[index - 1].first;
        auto *w = new PictureWell(content);
        w->setObjectName(QLatin1String(names[index - 1].second));
        w->setGeometry(x, wellTop, wellWidth, wellHeight);
        w->raise();
        m_wells[size_t(index)] = w;
        QLineEdit *edit = makeCaption(content);
        edit->setObjectName(index == 1 ? QStringLiteral("qsl1PicTextField") : QStringLiteral("qsl2PicTextField"));
        edit->move(x, captionTop);
        edit->raise();
        m_captions[size_t(index)] = edit;
        w->show();
        edit->show();
        watchClicks(index);
    }
    mainWindow->installEventFilter(this);
    checkQSLImageButtonVisibility();
}

void StationPictureWells::checkQSLImageButtonVisibility()
{
    if (!m_mainWindow || !m_wells[1] || !m_wells[2])
        return;
    const QWidget *content = m_wells[1]->parentWidget();
    auto frameInWindow = [&](const QWidget *w) {
        return QRectF(content->mapTo(m_mainWindow, w->geometry().topLeft()), QSizeF(w->size()));
    };
    m_pictures->checkQSLImageButtonVisibility(m_mainWindow->frameGeometry().width(), frameInWindow(m_wells[1]),
                                              frameInWindow(m_wells[2]));
    for (int index = 1; index < 3; ++index) {
        const bool visible = !m_pictures->well(index).hidden;
        m_wells[size_t(index)]->setVisible(visible);
        m_captions[size_t(index)]->setVisible(visible);
    }
}

void StationPictureWells::watchClicks(int index)
{
    connect(m_wells[size_t(index)], &QAbstractButton::clicked, this, [this, index] { emit wellPressed(index); });
    m_captions[size_t(index)]->installEventFilter(this);
}

bool StationPictureWells::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mainWindow && event->type() == QEvent::Resize)
        checkQSLImageButtonVisibility();
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int index = 0; index < 3; ++index) {
            if (watched == m_captions[size_t(index)])
                emit captionClicked(index);
        }
    }
    return QObject::eventFilter(watched, event);
}

void StationPictureWells::showWell(int index)
{
    PictureWell *w = well(index);
    if (!w)
        return;
    const StationPictures::Well &state = m_pictures->well(index);
    w->setPicture(state.image, state.scaled);
    w->fadeIn();
}
