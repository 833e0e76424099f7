/*
 * Edits the label rectangle and the queue name, with LabelsDataSource as the only store. A change
 * in any spin box sends the whole rectangle there, and Defaults lets the data source act first and
 * then reads the result back through showStored. No edit waits for OK, which merely closes the
 * window.
 */
#include "awards/qsl/DymoConfigurationWindow.h"

#include "awards/qsl/LabelsDataSource.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

DymoConfigurationWindow::DymoConfigurationWindow(LabelsDataSource &dataSource, QWidget *parent)
    : QWidget(parent, Qt::Window), m_dataSource(dataSource)
{
    setWindowTitle(QStringLiteral("DYMO Label Configuration"));
    auto *form = new QFormLayout(this);
    // The four boxes share one range and one slot, so a negative position or size cannot be
    // entered.
    const auto field = [this, form](const QString &label) {
        auto *box = new QSpinBox(this);
        box->setRange(0, 10000);
        box->setSuffix(QStringLiteral(" pt"));
        form->addRow(label, box);
        connect(box, &QSpinBox::valueChanged, this, &DymoConfigurationWindow::dymoDimensionsChanged);
        return box;
    };
    m_left = field(QStringLiteral("Left:"));
    m_top = field(QStringLiteral("Top:"));
    m_width = field(QStringLiteral("Width:"));
    m_height = field(QStringLiteral("Height:"));
    m_queue = new QLineEdit(dataSource.dymoQueueName(), this);
    m_queue->setToolTip(QStringLiteral("The CUPS queue of the DYMO label printer"));
    form->addRow(QStringLiteral("Printer queue:"), m_queue);
    // The queue name is handed over when editing ends, by Enter or loss of focus, not at each
    // keystroke.
    connect(m_queue, &QLineEdit::editingFinished, this, [this] { m_dataSource.setDymoQueueName(m_queue->text()); });
    auto *defaults = new QPushButton(QStringLiteral("Defaults"), this);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(defaults);
    buttons->addStretch();
    buttons->addWidget(ok);
    form->addRow(buttons);
    connect(defaults, &QPushButton::clicked, this, &DymoConfigurationWindow::dymoDefaultsPressed);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    // Has to follow the creation of all four boxes, since it writes to each of them.
    showStored();
}

void DymoConfigurationWindow::showStored()
{
    const QRect stored = m_dataSource.storedDymoPlacement();
    // Without the blockers the first setValue would fire dymoDimensionsChanged, which reads all
    // four boxes and would store the new left edge with the old top, width and height.
    const QSignalBlocker a(m_left), b(m_top), c(m_width), d(m_height);
    m_left->setValue(stored.left());
    m_top->setValue(stored.top());
    m_width->setValue(stored.width());
    m_height->setValue(stored.height());
}

void DymoConfigurationWindow::dymoDimensionsChanged()
{
    m_dataSource.dymoDimensionsChanged(QRect(m_left->value(), m_top->value(), m_width->value(), m_height->value()));
}

void DymoConfigurationWindow::dymoDefaultsPressed()
{
    m_dataSource.dymoDefaultsPressed();
    // The boxes still show the former values until they are read again from the data source.
    showStored();
}
