/*
 * Builds a form of read-only fields from one table and copies a PacketDisplay into it. The
 * constructor makes a line edit for each table row and files it in m_fields under its field;
 * showReport walks that map. setStatus writes straight to the status line for texts that come from
 * the listener itself, and the next report overwrites it.
 */
#include "tools/packetwatch/PacketWatchWindow.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPalette>

namespace {

struct Row
{
    PacketDisplay::Field field;
    const char *label;
};

// Row order is the order on screen. The tx_frequency and statusField rows must stay, since
// showReport and setStatus use their line edits without testing for null.
constexpr Row rows[] = {
    {PacketDisplay::Field::machine, "Machine"},
    {PacketDisplay::Field::msg_number, "Packet"},
    {PacketDisplay::Field::packet_type, "Type"},
    {PacketDisplay::Field::rx_frequency, "Rx MHz"},
    {PacketDisplay::Field::tx_frequency, "Tx MHz"},
    {PacketDisplay::Field::band, "Band"},
    {PacketDisplay::Field::mode, "Mode"},
    {PacketDisplay::Field::upmode, "Up mode"},
    {PacketDisplay::Field::power, "Power"},
    {PacketDisplay::Field::call, "Call"},
    {PacketDisplay::Field::logged, "Logged"},
    {PacketDisplay::Field::dxcc, "DXCC"},
    {PacketDisplay::Field::az_degrees, "Azimuth"},
    {PacketDisplay::Field::el_degrees, "Elevation"},
    {PacketDisplay::Field::comment, "Comment"},
    {PacketDisplay::Field::statusField, "Received"},
};

} // namespace

PacketWatchWindow::PacketWatchWindow(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("packetwatch"));
    auto *layout = new QFormLayout(this);
    for (const Row &row : rows) {
        auto *field = new QLineEdit(this);
        field->setReadOnly(true);
        field->setObjectName(QString::fromLatin1(row.label));
        layout->addRow(QString::fromLatin1(row.label), field);
        m_fields.insert(row.field, field);
    }
    resize(560, 0);
}

void PacketWatchWindow::showReport(const PacketDisplay &display)
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setText(display.text(it.key()));
    QLineEdit *tx = m_fields.value(PacketDisplay::Field::tx_frequency);
    QPalette palette = tx->palette();
    // Set in both cases, so that grey left by an earlier report is undone.
    palette.setColor(QPalette::Text, display.txFrequencyGrey() ? Qt::gray : Qt::black);
    tx->setPalette(palette);
}

void PacketWatchWindow::setStatus(const QString &status)
{
    m_fields.value(PacketDisplay::Field::statusField)->setText(status);
}
