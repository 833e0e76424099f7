/*
 * Shows appended text in a read-only view that fills the window, and restores the stored geometry
 * on construction. Saving takes an explicit saveFrame call, because closing only emits a signal.
 */
#include "spots/cluster/WWVPanel.h"

#include "platform/Preferences.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

WWVPanel::WWVPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_wwvTextView(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("wwvPanel"));
    setWindowTitle(QStringLiteral("WWV"));
    setWindowOpacity(0.9);
    m_wwvTextView->setObjectName(QStringLiteral("wwvTextView"));
    m_wwvTextView->setReadOnly(true);
    m_wwvTextView->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_wwvTextView->setFont(QFont(QStringLiteral("Courier"), 12));
    m_wwvTextView->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #00ff00; background: black; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_wwvTextView);
    resize(640, 240);
    const QByteArray frame = Preferences().dataValue(QString::fromLatin1(frameKey));
    // Without a stored frame, the 640 by 240 size set above stands.
    if (!frame.isEmpty())
        restoreGeometry(frame);
}

void WWVPanel::saveFrame() const
{
    // A hidden panel writes nothing, so the frame stored earlier is kept.
    if (isVisible())
        Preferences().setData(QString::fromLatin1(frameKey), saveGeometry());
}

void WWVPanel::appendLine(const QString &line)
{
    m_wwvTextView->appendPlainText(line);
    m_wwvTextView->verticalScrollBar()->setValue(m_wwvTextView->verticalScrollBar()->maximum());
}

void WWVPanel::clearText() { m_wwvTextView->clear(); }

void WWVPanel::closeEvent(QCloseEvent *event)
{
    // Emitted before the base class handles the event, so a directly connected slot runs before
    // the window is hidden.
    emit closing();
    QWidget::closeEvent(event);
}
