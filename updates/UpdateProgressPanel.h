#pragma once

#include "updates/UpdateProgress.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// The small floating panel of the update runs and the installer download: a
// status line over a busy bar. It stays responsive while a modal window is up,
// since it only shows progress and takes no input.
class UpdateProgressPanel : public QWidget, public UpdateProgress
{
    Q_OBJECT

public:
    explicit UpdateProgressPanel(QWidget *parent = nullptr);

    void setStatusText(const QString &text) override;
    void showProgress() override;
    void hideProgress() override;

    // The status line (the runs' "progressText").
    QLabel *progressText() const { return m_progressText; }
    QProgressBar *progressBar() const { return m_progressBar; }

private:
    QLabel *m_progressText;
    QProgressBar *m_progressBar;
};
