/*
 * Builds the progress window and switches its bar between idle and busy by changing the range. The
 * window is created hidden, and showProgress and hideProgress can be repeated for later runs.
 */
#include "updates/UpdateProgressPanel.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

UpdateProgressPanel::UpdateProgressPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_progressText(new QLabel(this))
    , m_progressBar(new QProgressBar(this))
{
    setWindowTitle(tr("Updates"));
    setWindowModality(Qt::NonModal);
    m_progressText->setMinimumWidth(320);
    m_progressBar->setTextVisible(false);
    // Idle state: a non-empty range keeps the bar still until showProgress.
    m_progressBar->setRange(0, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_progressText);
    layout->addWidget(m_progressBar);
}

void UpdateProgressPanel::setStatusText(const QString &text)
{
    m_progressText->setText(text);
}

void UpdateProgressPanel::showProgress()
{
    // An empty range makes the bar a busy indicator.
    m_progressBar->setRange(0, 0);
    show();
    raise();
    activateWindow();
}

void UpdateProgressPanel::hideProgress()
{
    // Leaving the empty range ends the busy animation before the panel is hidden.
    m_progressBar->setRange(0, 1);
    m_progressBar->setValue(0);
    hide();
}
