/*
 * Lays out the spot window and wires it to the composer in both directions. The composer's signals
 * fill the two fields and show or hide the window; typing and clicks go back to the composer's
 * slots. The window keeps no spot data of its own beyond the field texts. The composer pointer is
 * used without a check, so it must be valid and outlive the window's use.
 */
#include "log/entry/SpotWindow.h"

#include "log/entry/SpotComposer.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SpotWindow::SpotWindow(SpotComposer *composer, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_composer(composer)
    , m_line(new QLineEdit(this))
    , m_comment(new QLineEdit(this))
    , m_send(new QPushButton(QStringLiteral("Send"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("spotWindow"));
    setWindowTitle(QStringLiteral("Spot to DX Cluster"));
    m_line->setObjectName(QStringLiteral("spotTextField"));
    m_line->setMinimumWidth(360);
    m_comment->setObjectName(QStringLiteral("spotCommentTextField"));
    m_comment->setToolTip(QStringLiteral("At most %1 characters").arg(SpotComposer::maxCommentLength));
    m_send->setObjectName(QStringLiteral("spotSendButton"));
    m_send->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("spotCancelButton"));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Comment"), m_comment);
    fields->addRow(QStringLiteral("Spot"), m_line);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Setting a text moves the cursor to the end, so an unchanged text is not set again while the
    // operator is typing in it.
    connect(composer, &SpotComposer::spotLineChanged, m_line, [this](const QString &line) {
        if (m_line->text() != line)
            m_line->setText(line);
    });
    connect(composer, &SpotComposer::commentChanged, m_comment, [this](const QString &comment) {
        if (m_comment->text() != comment)
            m_comment->setText(comment);
    });
    connect(composer, &SpotComposer::spotWindowRequested, this, &SpotWindow::bringToFront);
    // Closing only hides the window, so the same widgets serve the next spot.
    connect(composer, &SpotComposer::spotWindowClosed, this, &QWidget::hide);
    // textEdited fires for the operator's typing but not for setText, so the composer's own
    // updates do not come back as edits.
    connect(m_line, &QLineEdit::textEdited, composer, &SpotComposer::spotLineEdited);
    connect(m_comment, &QLineEdit::textEdited, this, &SpotWindow::commentEdited);
    connect(m_comment, &QLineEdit::returnPressed, composer, &SpotComposer::spotComentTextEntered);
    connect(m_send, &QPushButton::clicked, composer, &SpotComposer::spotSendButtonPressed);
    connect(m_cancel, &QPushButton::clicked, composer, &SpotComposer::spotCancelButtonPressed);
}

void SpotWindow::commentEdited(const QString &text)
{
    const QString shown = m_composer->spotCommentTextDidChange(text);
    if (shown != text) {
        // setText would leave the cursor at the end. The old place is restored, capped at the new
        // length: after a cut from 30 to 27 characters, position 29 becomes 27.
        const int cursor = qMin(m_comment->cursorPosition(), int(shown.size()));
        m_comment->setText(shown);
        m_comment->setCursorPosition(cursor);
    }
}

void SpotWindow::bringToFront()
{
    show();
    raise();
    activateWindow();
    // With the focus on Send, the operator can post the prepared spot from the keyboard at once.
    m_send->setFocus();
}
