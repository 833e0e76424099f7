/*
 * Keeps the QSL card's state and redraws its preview when a setting that shows on the card
 * changes. Setters store the new value first and then call drawQSL, which reads the settings back,
 * fetches station and contact from the host, renders, and sends the image out as a signal. The
 * picture path, box colour and page size are held in members beside the store, so both must be
 * kept in step. Larger cards are rendered from the same design and background choice.
 */
#include "awards/qsl/QSLController.h"

#include "awards/qsl/QSLCardRenderer.h"
#include "awards/qsl/QSLPanel.h"
#include "core/StringToolkit.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QFileInfo>

// loadPrefs asks the host for the units, so the host must be ready to answer before the controller
// is made.
QSLController::QSLController(QSLCardHost &host, QObject *parent) : QObject(parent), m_host(host)
{
    loadPrefs();
}

QSLController::~QSLController() = default;

QSLPanel *QSLController::createPanel(QWidget *parent)
{
    // Made once; later calls return the same panel and ignore their parent argument.
    if (!m_panel)
        m_panel = new QSLPanel(*this, parent);
    return m_panel;
}

QSLPanel *QSLController::panel() const { return m_panel.data(); }

QWidget *QSLController::qslImageView() const { return m_panel ? m_panel->imageView() : nullptr; }

void QSLController::reloadLabelsData()
{
    if (m_reloadLabels)
        m_reloadLabels();
}

// ---- Settings ----

void QSLController::loadPrefs()
{
    m_boxColor = m_settings.loadBoxColor();
    const QString path = m_settings.imagePath.value();
    // Cleared first, so a stored path whose file is gone leaves the default picture in use. The
    // stored path itself stays until the next savePrefs.
    m_qslPicPath.clear();
    if (!path.isEmpty()) {
        if (QFileInfo::exists(path)) {
            m_qslPicPath = path;
            debugLog(QStringLiteral("QSLController:loadPrefs:custom QSL Image exists at %1").arg(path));
        } else {
            debugLog(QStringLiteral("QSLController:loadPrefs:custom QSL Image does not exist at %1").arg(path));
        }
    }
    loadPageDimensions();
    emit prefsLoaded();
}

void QSLController::savePrefs()
{
    m_settings.imagePath.set(m_qslPicPath);
    // Only the pair of the units in use is written; the other pair keeps its own values. m_metric
    // dates from the last loading, so a change of units in the host can't file inches as
    // centimetres.
    if (m_metric) {
        m_settings.pageWidthCm.set(m_pageWidth);
        m_settings.pageHeightCm.set(m_pageHeight);
    } else {
        m_settings.pageWidthIn.set(m_pageWidth);
        m_settings.pageHeightIn.set(m_pageHeight);
    }
    emit prefsLoaded();
}

void QSLController::loadPageDimensions()
{
    m_metric = m_host.kmDistance();
    m_pageWidth = (m_metric ? m_settings.pageWidthCm : m_settings.pageWidthIn).value();
    m_pageHeight = (m_metric ? m_settings.pageHeightCm : m_settings.pageHeightIn).value();
}

void QSLController::unitsChanged()
{
    loadPageDimensions();
    emit prefsLoaded();
}

QString QSLController::displayAlpha() const
{
    // A stored 0.25 reads as 25.0%.
    return QStringLiteral("QSL Image Transparency %1%").arg(m_settings.imageAlpha.value() * 100, 0, 'f', 1);
}

void QSLController::setSwitch(Setting<bool> &setting, bool on)
{
    setting.set(on);
    drawQSL();
}

void QSLController::setImageAlpha(double transparency)
{
    m_settings.imageAlpha.set(std::clamp(transparency, 0.0, 1.0));
    drawQSL();
}

void QSLController::colorWellClicked(const QColor &color)
{
    m_boxColor = color;
    m_settings.boxColor.set(color);
    drawQSL();
}

// The texts must be stored here at once, because drawQSL loads the dimensions from the store again
// and would replace the members. The preview doesn't depend on them, so nothing is redrawn.
void QSLController::dimensionsChanged(const QString &width, const QString &height)
{
    m_pageWidth = width;
    m_pageHeight = height;
    (m_metric ? m_settings.pageWidthCm : m_settings.pageWidthIn).set(width);
    (m_metric ? m_settings.pageHeightCm : m_settings.pageHeightIn).set(height);
}

void QSLController::newImage(const QString &path)
{
    if (path.isEmpty())
        return;
    m_qslPicPath = path;
    savePrefs();
    drawQSL();
}

void QSLController::defaultImage()
{
    // An empty path is what selects the default picture.
    m_qslPicPath.clear();
    savePrefs();
    drawQSL();
}

void QSLController::remarksTextFieldChanged(const QString &text)
{
    m_settings.remarks.set(text);
    drawQSL();
}

void QSLController::emailNoteTextFieldChanged(const QString &text) { m_settings.emailNote.set(text); }

void QSLController::setFontFamily(const QString &family)
{
    if (family.isEmpty())
        return;
    m_settings.fontName.set(family);
    drawQSL();
}

void QSLController::setPreviewSize(const QSize &points, double devicePixelRatio)
{
    m_previewPoints = points;
    // A ratio of zero or less would leave the preview without pixels.
    m_previewRatio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
}

void QSLController::shutDown()
{
    debugLog(QStringLiteral("QSLController:shutDown"));
    // The saving runs later on the main queue, when the controller may be gone; the weak pointer
    // lets the block find that out before it touches this.
    std::weak_ptr<bool> alive = m_alive;
    DispatchQueue::main()->async([this, alive] {
        if (!alive.expired())
            savePrefs();
    });
}

// ---- Drawing ----

void QSLController::refreshFields()
{
    // design reads these copies and not the host, so they must be fetched before a card is drawn.
    m_station = m_host.station();
    m_contact = m_host.displayedContact();
}

QSLCardDesign QSLController::design() const
{
    QSLCardDesign card;
    card.includeCall = m_settings.includeCall.value();
    card.includeGrid = m_settings.includeGrid.value();
    card.callAtBottom = m_settings.callAtBottom.value();
    card.darkText = m_settings.darkText.value();
    card.darkCall = m_settings.darkCall.value();
    card.boxColor = m_boxColor;
    card.fontFamily = m_settings.fontName.value();
    card.stationCall = m_station.call;
    card.stationGrid = m_station.grid;
    QString address;
    for (const QString &part : {m_station.street, m_station.city, m_station.state, m_station.country, m_station.zip})
        address = StringToolkit::addWithOptionalComma(address, part);
    card.address = address;
    card.remarks = m_settings.remarks.value();
    card.call = m_contact.call;
    card.timeOn = m_contact.timeOn;
    card.megahertz = m_contact.megahertz;
    card.rst = m_contact.rst;
    card.mode = m_contact.mode;
    return card;
}

QImage QSLController::background()
{
    bool customFailed = false;
    QImage picture =
        QSLCardRenderer::backgroundPicture(m_settings.includeImage.value(), m_qslPicPath, &customFailed);
    if (customFailed) {
        debugLog(QStringLiteral("QSLController:drawQSL:custom QSL Image does not exist at %1").arg(m_qslPicPath));
        // The unreadable path is forgotten and the empty one stored, so the next drawing goes
        // straight to the default picture. savePrefs writes the page size too, which drawQSL has
        // loaded by then.
        m_qslPicPath.clear();
        savePrefs();
    }
    return picture;
}

// The order counts: units and fields are refreshed before design gathers them for the renderer.
void QSLController::drawQSL()
{
    unitsChanged();
    refreshFields();
    // The grid is drawn only beside the call, so its switch has no effect while the call is off.
    emit includeGridEnabled(m_settings.includeCall.value());
    const QSLCardRenderer renderer(design(), m_host.fonts(), m_settings.imageAlpha.value());
    m_preview = renderer.previewImage(background(), m_previewPoints, m_previewRatio);
    emit previewChanged(m_preview);
}

// Uses the station and contact of the last refreshFields, so the caller must have the wanted
// contact drawn or refreshed first. Being const, it falls back to the default picture without
// clearing the path, as background does.
QImage QSLController::scaledQSLImage(const QSize &pixels) const
{
    const QSLCardRenderer renderer(design(), m_host.fonts(), m_settings.imageAlpha.value());
    bool customFailed = false;
    const QImage picture =
        QSLCardRenderer::backgroundPicture(m_settings.includeImage.value(), m_qslPicPath, &customFailed);
    return renderer.scaledQSLImage(picture, pixels);
}

QSize QSLController::printPixelSize() const
{
    // Dots per centimetre or per inch, nearly the same density: 118 * 2.54 is about 299.7. A width
    // of 13.97 cm gives 1648 pixels and 5.5 inches give 1650.
    const double density = m_metric ? 118 : 300;
    // Text that isn't a number counts as 0, which makes that side 0 pixels.
    const double width = m_pageWidth.trimmed().toDouble() * density;
    const double height = m_pageHeight.trimmed().toDouble() * density;
    return QSize(int(width), int(height));
}

void QSLController::showStatus(const QString &text) { emit statusChanged(text); }
