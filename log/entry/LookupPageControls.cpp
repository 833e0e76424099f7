/*
 * Lays out a grid of page buttons with the cache hit-rate label below them. Each click asks the
 * controller for its LookupPages and calls the method paired with that button. The label takes its
 * first text and tooltip from the controller, then follows the cacheRateChanged signal.
 */
#include "log/entry/LookupPageControls.h"

#include "log/entry/EntryPanelView.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupPages.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <iterator>

LookupPageControls::LookupPageControls(LookupController *controller, QWidget *parent)
    : QWidget(parent)
    , m_cacheRate(new QLabel(controller->cacheRateText(), this))
{
    setObjectName(QStringLiteral("lookupPageControls"));
    // Two buttons a row: the controls stand in the entry panel's narrow
    // column beside its tabs.
    constexpr int perRow = 2;
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The three arrays are read with the same index, so a new button needs its entry at the same
    // place in each; the loop's length comes from this one alone.
    const std::pair<const char *, void (LookupPages::*)()> buttons[] = {
        {"lookupWWW_QRZ", &LookupPages::lookupWWW_QRZ},         {"lookupWWW_HamCall", &LookupPages::lookupWWW_HamCall},
        {"lookupWWW_HamQTH", &LookupPages::lookupWWW_HamQTH},   {"lookupWWW_QRZCQ", &LookupPages::lookupWWW_QRZCQ},
        {"lookupWWW_Tarnlic", &LookupPages::lookupWWW_Tarnlic}, {"googleMaps", &LookupPages::googleMaps}};
    const char *const titles[] = {"QRZ", "HamCall", "HamQTH", "QRZCQ", "Tarnlic", "Map"};
    const char *const tips[] = {"The call's page on QRZ.com",   "The call's page on HamCall",
                                "The call's page on HamQTH",    "The call's page on QRZCQ",
                                "The call's licence on Tarnlic", "The station on the web map"};
    for (size_t which = 0; which < std::size(buttons); ++which) {
        auto *button = new QPushButton(QString::fromLatin1(titles[which]), this);
        button->setObjectName(QLatin1String(buttons[which].first));
        button->setToolTip(QString::fromLatin1(tips[which]));
        EntryPanelView::applyCommandButtonLook(button, false);
        // The method pointer is copied into the lambda because the array is gone once the
        // constructor returns.
        connect(button, &QPushButton::clicked, controller,
                [controller, open = buttons[which].second] { (controller->pages().*open)(); });
        // Index 3 goes to row 1, column 1.
        layout->addWidget(button, int(which) / perRow, int(which) % perRow);
    }
    m_cacheRate->setObjectName(QStringLiteral("cacheHitRateTextField"));
    m_cacheRate->setToolTip(controller->cacheRateToolTip());
    // Six buttons fill rows 0 to 2, so the label spans row 3. This needs an even number of
    // buttons: with an odd one the division would give the last button's row.
    layout->addWidget(m_cacheRate, int(std::size(buttons)) / perRow, 0, 1, perRow);
    connect(controller, &LookupController::cacheRateChanged, m_cacheRate,
            [label = m_cacheRate](const QString &text, const QString &toolTip) {
                label->setText(text);
                label->setToolTip(toolTip);
            });
}
