/*
 * Shows the settings, the connection state and the log, and reports the operator's changes through
 * signals without acting on them itself. showSettings fills the controls and settings reads them
 * back, so the controls hold the edited state in between. The connections listen to signals that
 * only user input raises, which lets the program update the same controls without causing a loop
 * of edits. Log text comes in through appendText, which also keeps it bounded.
 */
#include "spotrelay/SpotRelayWindow.h"

#include "spotrelay/LogViewText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTextBlock>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The circle leaves a one-pixel margin inside the 16-pixel square, so its smoothed outline is not
// cut off.
QPixmap ball(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker());
    painter.drawEllipse(1, 1, 14, 14);
    return pixmap;
}

// Setting a role without a group sets it for all groups. The gray Disabled colours therefore have
// to come last, or white would overwrite them.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(45, 45, 45);
    const QColor base(30, 30, 30);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::Text, Qt::gray);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::gray);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::gray);
    return palette;
}

} // namespace

// The widgets start without a parent; the layout installed on this window adopts them, and so they
// are deleted with it.
SpotRelayWindow::SpotRelayWindow(QWidget *parent)
    : QWidget(parent)
    , m_dxcluster(new QLineEdit)
    , m_port(new QLineEdit)
    , m_callsign(new QLineEdit)
    , m_password(new QLineEdit)
    , m_reconnectCheckBox(new QCheckBox(tr("Auto Connect")))
    , m_wsprnetCheckBox(new QCheckBox(tr("WSPRnet")))
    , m_dxsummitCheckBox(new QCheckBox(tr("DXSummit")))
    , m_potaCheckBox(new QCheckBox(tr("POTA")))
    , m_skimmersCheckBox(new QCheckBox(tr("POTA Skimmers")))
    , m_dxsExclusiveCheckBox(new QCheckBox(tr("DXSummit -@ only")))
    , m_darkCheckBox(new QCheckBox(tr("Dark")))
    , m_connected(new QPushButton(tr("Connected")))
    , m_vlmrRunningButton(new QLabel)
    , m_statusLine(new QPlainTextEdit)
{
    setWindowTitle(QStringLiteral("spotrelay"));
    m_password->setEchoMode(QLineEdit::Password);
    m_connected->setCheckable(true);
    m_vlmrRunningButton->setToolTip(tr("Vellumar running"));
    m_statusLine->setReadOnly(true);
    // Cluster lines are columns: they scroll sideways rather than wrap.
    m_statusLine->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier(QStringLiteral("Courier"), 13);
    courier.setStyleHint(QFont::TypeWriter);
    m_statusLine->setFont(courier);
    // Gives the label its gray ball before the first status is known.
    setVellumarRunning(false);

    auto *fields = new QFormLayout;
    fields->addRow(tr("DX Cluster"), m_dxcluster);
    fields->addRow(tr("Port"), m_port);
    fields->addRow(tr("Call Sign"), m_callsign);
    fields->addRow(tr("Password"), m_password);
    auto *boxes = new QVBoxLayout;
    for (QCheckBox *box : {m_reconnectCheckBox, m_wsprnetCheckBox, m_dxsummitCheckBox, m_dxsExclusiveCheckBox,
                           m_potaCheckBox, m_skimmersCheckBox, m_darkCheckBox})
        boxes->addWidget(box);
    auto *showLog = new QPushButton(tr("Show Debug Log"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_connected);
    buttons->addWidget(m_vlmrRunningButton);
    buttons->addStretch();
    buttons->addWidget(showLog);
    auto *top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(boxes);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(m_statusLine, 1);
    resize(820, 560);

    // textEdited follows typing but not setText. False means the edit is not to be saved yet,
    // which avoids a write for each keystroke.
    for (QLineEdit *field : {m_dxcluster, m_port, m_callsign, m_password})
        connect(field, &QLineEdit::textEdited, this, [this] { emit settingsEdited(false); });
    // clicked comes after the box has changed and not after setChecked, so the handler sees the
    // new state and showSettings does not trigger it.
    for (QCheckBox *box : {m_reconnectCheckBox, m_wsprnetCheckBox, m_dxsummitCheckBox, m_dxsExclusiveCheckBox,
                           m_potaCheckBox, m_skimmersCheckBox})
        connect(box, &QCheckBox::clicked, this, [this] {
            enableDependentBoxes();
            emit settingsEdited(true);
        });
    // Kept apart from the other boxes because it also has to repaint the window, and no other box
    // depends on it.
    connect(m_darkCheckBox, &QCheckBox::clicked, this, [this](bool dark) {
        darkWindows(dark);
        emit settingsEdited(true);
    });
    // The button has already toggled itself when this is sent; setConnected puts it right if the
    // connection turns out otherwise.
    connect(m_connected, &QPushButton::clicked, this, &SpotRelayWindow::connectedPressed);
    connect(showLog, &QPushButton::clicked, this, &SpotRelayWindow::showDebugLogFolder);
}

// The last two calls are needed because setChecked does not raise clicked, so neither the
// dependent boxes nor the palette would follow by themselves.
void SpotRelayWindow::showSettings(const SpotRelaySettings &settings)
{
    m_dxcluster->setText(settings.dxcluster);
    m_port->setText(settings.port);
    m_callsign->setText(settings.callsign);
    m_password->setText(settings.password);
    m_reconnectCheckBox->setChecked(settings.reconnect);
    m_wsprnetCheckBox->setChecked(settings.wsprnet);
    m_dxsummitCheckBox->setChecked(settings.dxsummit);
    m_potaCheckBox->setChecked(settings.pota);
    m_skimmersCheckBox->setChecked(settings.skimmers);
    m_dxsExclusiveCheckBox->setChecked(settings.dxsexclusive);
    m_darkCheckBox->setChecked(settings.dark);
    enableDependentBoxes();
    darkWindows(settings.dark);
}

// Starts from the caller's copy, so values without a control here, such as the three service
// addresses, pass through unchanged. A disabled box still reports its tick.
SpotRelaySettings SpotRelayWindow::settings(SpotRelaySettings base) const
{
    base.dxcluster = m_dxcluster->text();
    base.port = m_port->text();
    base.callsign = m_callsign->text();
    base.password = m_password->text();
    base.reconnect = m_reconnectCheckBox->isChecked();
    base.wsprnet = m_wsprnetCheckBox->isChecked();
    base.dxsummit = m_dxsummitCheckBox->isChecked();
    base.pota = m_potaCheckBox->isChecked();
    base.skimmers = m_skimmersCheckBox->isChecked();
    base.dxsexclusive = m_dxsExclusiveCheckBox->isChecked();
    base.dark = m_darkCheckBox->isChecked();
    return base;
}

void SpotRelayWindow::enableDependentBoxes()
{
    // A disabled box keeps its state for when its service comes back.
    m_dxsExclusiveCheckBox->setEnabled(m_dxsummitCheckBox->isChecked());
    m_skimmersCheckBox->setEnabled(m_potaCheckBox->isChecked());
}

// The trim is worked out on a plain copy and then applied to the document. Positions agree because
// each paragraph break counts as one character in both. For example, 19500 characters whose first
// line takes 60 with its break lose those 60 and keep 19440.
void SpotRelayWindow::appendText(const QString &text)
{
    if (text.isEmpty())
        return;
    m_statusLine->appendPlainText(text);
    QString all = m_statusLine->toPlainText();
    if (const qsizetype removed = LogViewText::removeStartLinesUntil(all); removed > 0) {
        QTextCursor cursor(m_statusLine->document());
        cursor.setPosition(0);
        // Keeping the anchor at 0 selects exactly the removed lines. Deleting them through a
        // cursor leaves the rest of the document in place, where setting the whole text again
        // would rebuild it.
        cursor.setPosition(int(removed), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // An empty document still counts one character, its final paragraph mark, so 2 means there is
    // text. Scrolling comes after the trim, when the maximum fits the remaining lines.
    if (m_statusLine->document()->characterCount() >= 2)
        m_statusLine->verticalScrollBar()->setValue(m_statusLine->verticalScrollBar()->maximum());
}

QString SpotRelayWindow::logText() const { return m_statusLine->toPlainText(); }

// setChecked does not raise clicked, so showing the state never asks for a connection.
void SpotRelayWindow::setConnected(bool on) { m_connected->setChecked(on); }

void SpotRelayWindow::setVellumarRunning(bool running)
{
    m_vlmrRunningButton->setPixmap(ball(running ? QColor(40, 190, 60) : QColor(150, 150, 150)));
    // The object name carries the same state as the picture, so it can be read without comparing
    // pixels.
    m_vlmrRunningButton->setObjectName(running ? QStringLiteral("green_ball") : QStringLiteral("gray_ball"));
}

// Light mode returns to the style's own palette, so nothing has to be remembered from before dark
// mode.
void SpotRelayWindow::darkWindows(bool dark)
{
    setPalette(dark ? darkPalette() : style()->standardPalette());
}

// Opens the folder, not the file, and does nothing while no log path is set.
void SpotRelayWindow::showDebugLogFolder()
{
    const QString folder = QFileInfo(m_debugLogFilePath).absolutePath();
    if (!m_debugLogFilePath.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// Closing needs a clear "Quit": both "Continue" and dismissing the question keep the window open.
// exec runs its own event loop, so timers go on firing while the question waits.
void SpotRelayWindow::closeEvent(QCloseEvent *event)
{
    QMessageBox question(QMessageBox::Warning, QStringLiteral("spotrelay"),
                         QStringLiteral("Do you want to quit spotrelay ?"), QMessageBox::NoButton, this);
    QPushButton *quit = question.addButton(QStringLiteral("Quit"), QMessageBox::AcceptRole);
    question.addButton(QStringLiteral("Continue"), QMessageBox::RejectRole);
    question.exec();
    // With custom buttons the result of exec does not identify the choice, so the clicked button
    // is compared.
    if (question.clickedButton() == quit) {
        event->accept();
        return;
    }
    event->ignore();
    raise();
    activateWindow();
}
