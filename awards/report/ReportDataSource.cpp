/*
 * Drives the report from request to export. A request fills the model with contacts and then shows
 * the window; each model reset renews the record count in the status line. Column choices live in
 * m_shown and the font in m_reportFont, and a change to either is stored in the preferences and
 * announced by a signal. Exports work on a copy of the list, and their callbacks come back through
 * the main queue to update the status and the count of running exports.
 */
#include "awards/report/ReportDataSource.h"

#include "awards/report/ReportColumns.h"
#include "awards/report/ReportHost.h"
#include "awards/report/ReportTableModel.h"
#include "awards/report/ReportWindow.h"
#include "platform/DebugLog.h"
#include "platform/Preferences.h"

#include <QFontDatabase>

namespace {

const QString fontNameKey = QStringLiteral("report_font_name");
const QString fontSizeKey = QStringLiteral("report_font_size");
constexpr int standardFontSize = 14;

} // namespace

// Preferences are read before the object is handed out, so isColumnShown() and reportFont() answer
// correctly from the start. The reset signal comes from setQSOs() and from sorting alike, so both
// put the record count back in the status line.
ReportDataSource::ReportDataSource(ReportHost &host, Preferences &preferences, QObject *parent)
    : QObject(parent), m_host(host), m_preferences(preferences), m_model(std::make_unique<ReportTableModel>(host))
{
    readColumnPrefs();
    readPrefs();
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, &ReportDataSource::showRecordCount);
}

ReportDataSource::~ReportDataSource()
{
    *m_alive = false;
    // The window holds on to this object, so it must go while the members, the model among them,
    // still exist. If it is already gone the QPointer is null and the delete does nothing.
    delete m_window;
}

// Gives m_shown an entry for every column, which saveColumnPrefs() relies on: a missing entry
// would be saved as hidden.
void ReportDataSource::readColumnPrefs()
{
    for (const QString &id : ReportColumns::identifiers())
        m_shown.insert(id, m_preferences.boolValue(ReportColumns::preferenceKey(id), ReportColumns::shownByDefault(id)));
    // The call is what every report is about: it shows after every start.
    m_shown.insert(QStringLiteral("call"), true);
}

void ReportDataSource::saveColumnPrefs()
{
    for (const QString &id : ReportColumns::identifiers())
        m_preferences.setBool(ReportColumns::preferenceKey(id), m_shown.value(id));
}

void ReportDataSource::readPrefs()
{
    // The standard font is set first, so each early return below leaves a usable font in place.
    m_reportFont = m_host.standardFont(standardFontSize);
    // Name and size count as one choice: with either key missing, the other is ignored.
    if (!m_preferences.contains(fontNameKey) || !m_preferences.contains(fontSizeKey))
        return;
    const QString name = m_preferences.stringValue(fontNameKey);
    const double size = m_preferences.doubleValue(fontSizeKey, standardFontSize);
    // A stored font may have been uninstalled since, and QFont would then quietly substitute
    // another family. Checking the family list catches that, and the size test rejects zero and
    // negative values.
    if (QFontDatabase::families().contains(name) && size > 0) {
        m_reportFont = QFont(name);
        m_reportFont.setPointSizeF(size);
        return;
    }
    debugLog(QStringLiteral("ReportDataSource:readPrefs:font: %1 size: %2 not found").arg(name).arg(size, 0, 'f', 6));
    // The rejected pair is overwritten with the family and size of the standard font now in use.
    m_preferences.setString(fontNameKey, m_reportFont.family());
    m_preferences.setDouble(fontSizeKey, float(m_reportFont.pointSizeF()));
}

void ReportDataSource::startReportDataSource()
{
    // Listeners learn of the column choice before the reset makes views read the model again.
    emit columnVisibilityChanged();
    reloadData();
    saveColumnPrefs();
}

void ReportDataSource::reportRequested()
{
    QSOList qsos = m_host.selectedLogQSOs();
    if (qsos.isEmpty())
        qsos = m_host.shownLogQSOs();
    // The list is in place before the window is made, so a new window opens on a filled model.
    m_model->setQSOs(std::move(qsos));
    ReportWindow &window = ensureWindow();
    window.showAndRaise();
}

void ReportDataSource::windowWillClose()
{
    // An empty list is left alone, which spares a needless reset and keeps the current status
    // text. A running export is unaffected, as it has its own copy.
    if (!m_model->qsos().isEmpty())
        m_model->setQSOs({});
}

bool ReportDataSource::isColumnShown(const QString &identifier) const { return m_shown.value(identifier, false); }

void ReportDataSource::setColumnShown(const QString &identifier, bool shown)
{
    // Without this check a mistyped name would get an entry in m_shown that no column ever uses.
    if (!ReportColumns::isColumn(identifier))
        return;
    m_shown.insert(identifier, shown);
    emit columnVisibilityChanged();
    reloadData();
    saveColumnPrefs();
}

void ReportDataSource::changeFont(const QFont &font)
{
    m_reportFont = font;
    m_preferences.setString(fontNameKey, font.family());
    m_preferences.setDouble(fontSizeKey, float(font.pointSizeF()));
    emit fontChanged(font);
}

void ReportDataSource::reloadData()
{
    // Sets the same contacts again purely for the model reset, which makes attached views fetch
    // all cells anew.
    m_model->setQSOs(m_model->qsos());
}

void ReportDataSource::showRecordCount()
{
    // Pads to four digits: 12 contacts give "0012 Records", while 12345 is printed in full.
    setStatus(QString::asprintf("%04d Records", int(m_model->qsos().size())));
}

void ReportDataSource::setStatus(const QString &text)
{
    m_statusText = text;
    emit statusChanged(text);
}

bool ReportDataSource::exportReport(const QString &path, bool csv, const QStringList &visibleColumns)
{
    ReportExport::Request request{m_model->qsos(), visibleColumns, csv, m_host.kmDistance()};
    ReportExport::Listener listener;
    // Only m_alive owns the flag, so the weak pointer expires when this object is destroyed. An
    // export that outlives it then finds the pointer expired and leaves `this` untouched.
    std::weak_ptr<bool> alive = m_alive;
    listener.progress = [this, alive](int written, int total) {
        if (!alive.expired())
            setStatus(QString::asprintf("Exported %d of %d Report Records", written, total));
    };
    listener.finished = [this, alive](int written, int total, const QString &failure) {
        if (!alive.expired())
            exportEnded(written, total, failure);
    };
    QString error;
    if (!ReportExport::start(path, std::move(request), DispatchQueue::global(DispatchQueue::Priority::Background),
                             std::move(listener), &error)) {
        setStatus(QStringLiteral("Report not exported: %1").arg(error));
        return false;
    }
    // Counted after a successful start, yet ahead of exportEnded(), which arrives as a main-queue
    // task. With two exports overlapping, the signal goes out with true at the first start and
    // with false when the second one ends.
    if (m_runningExports++ == 0)
        emit exportsRunningChanged(true);
    return true;
}

void ReportDataSource::exportEnded(int written, int total, const QString &failure)
{
    const QString count = QString::asprintf("Exported %d of %d Report Records", written, total);
    if (failure.isEmpty()) {
        m_host.playDingWhenSoundsOn();
        setStatus(count);
    } else {
        // The count alone would pass a truncated file off as complete.
        setStatus(count + QStringLiteral(", file incomplete: %1").arg(failure));
    }
    if (--m_runningExports == 0)
        emit exportsRunningChanged(false);
    emit exportFinished(failure);
}

ReportWindow *ReportDataSource::window() const { return m_window; }

ReportWindow &ReportDataSource::ensureWindow()
{
    // The QPointer turns null if the window is deleted elsewhere, and the next request then makes
    // a new one.
    if (!m_window)
        m_window = new ReportWindow(*this);
    return *m_window;
}
