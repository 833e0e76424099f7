/*
 * Wraps one read-only text box, whose whole content is replaced by setStatus.
 */
#include "tools/contestwatch/ContestWatchWindow.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

ContestWatchWindow::ContestWatchWindow(QWidget *parent)
    : QWidget(parent)
    , m_statusField(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("contestwatch"));
    m_statusField->setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_statusField);
    resize(560, 420);
}

void ContestWatchWindow::setStatus(const QString &text)
{
    // Plain text keeps XML tags visible instead of having them read as markup.
    m_statusField->setPlainText(text);
}
