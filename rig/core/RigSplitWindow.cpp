/*
 * Lets the operator type a split offset and hands it over as a signal. OK and Return share one
 * path: the text is parsed, and either a message appears and the window stays, or the window hides
 * and splitChosen carries the number. Cancel hides it without a signal. The window is hidden
 * rather than destroyed, so the typed text is still there at the next opening.
 */
#include "rig/core/RigSplitWindow.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

RigSplitWindow::RigSplitWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_kilohertz(new QLineEdit(this))
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("splitWindow"));
    setWindowTitle(tr("Split"));
    m_kilohertz->setObjectName(QStringLiteral("splitkHzTextField"));
    m_kilohertz->setPlaceholderText(tr("kHz, e.g. 5 or -1.5"));
    m_message->setObjectName(QStringLiteral("splitMessageTextField"));
    m_message->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    connect(m_ok, &QPushButton::clicked, this, &RigSplitWindow::splitkHzOK);
    connect(m_cancel, &QPushButton::clicked, this, &RigSplitWindow::splitkHzCancel);
    // This is a plain widget, not a QDialog, so Return would not reach the OK button by itself.
    connect(m_kilohertz, &QLineEdit::returnPressed, this, &RigSplitWindow::splitkHzOK);
    auto *form = new QFormLayout;
    form->addRow(tr("Split (kHz):"), m_kilohertz);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
}

// The C locale goes first, so "1.5" means the same everywhere; "1,5" fails there and is then read
// as 1.5 where the comma is the decimal sign. The finite check is needed because "inf" and "nan"
// parse as numbers. Empty text gives nothing, while 0 is a valid offset.
std::optional<double> RigSplitWindow::kilohertzOf(const QString &text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void RigSplitWindow::splitkHzOK()
{
    const std::optional<double> kilohertz = kilohertzOf(m_kilohertz->text());
    if (!kilohertz) {
        m_message->setText(tr("\"%1\" is not a split in kHz: type a number such as 5 or -1.5.").arg(m_kilohertz->text()));
        m_kilohertz->setFocus();
        return;
    }
    // An old complaint must not greet the next opening, and the window is already hidden when the
    // receivers of splitChosen run.
    m_message->clear();
    hide();
    emit splitChosen(*kilohertz);
}

void RigSplitWindow::splitkHzCancel()
{
    m_message->clear();
    hide();
}
