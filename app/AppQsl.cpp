/*
 * Links the QSL card designer to the rest of the program. The controller is built with this object
 * as its host and calls back through it for the station, the displayed contact, the log selection
 * and the card folder. These answers are read from AppController at each call and not kept here,
 * so a changed setting counts from the next request. Alerts, beeps, mail and pictures go to Qt or
 * the desktop helpers.
 */
#include "app/AppQsl.h"

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppFolders.h"
#include "app/MainTabs.h"
#include "awards/qsl/QSLController.h"
#include "awards/qsl/QSLPanel.h"
#include "log/entry/LookupController.h"
#include "platform/desktop/OpenFileWithApp.h"
#include "platform/desktop/ShareEmail.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QVBoxLayout>

AppQsl::AppQsl(AppController &app) : m_app(app), m_controller(std::make_unique<QSLController>(*this)) {}

AppQsl::~AppQsl() = default;

void AppQsl::addToMainTabs(MainTabs &tabs)
{
    QWidget *page = tabs.pageContentView(MainTabs::QSLPage);
    if (!page)
        return;
    // A widget takes only one layout, so an existing one is reused with its margins as they are.
    if (!page->layout()) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    page->layout()->addWidget(m_controller->createPanel(page));
}

QSLStationFields AppQsl::station() const
{
    const StationSettings &station = m_app.settings().station;
    // Filled by position: the order must match the members of QSLStationFields, as a swap of two
    // values of one type would still compile.
    return {station.callSign.value(), station.gridSquare.value(), station.city.value(),   station.street.value(),
            station.state.value(),    station.country.value(),    station.zip.value()};
}

QSLContactFields AppQsl::displayedContact() const
{
    const AppEntryPanel *panel = m_app.entryPanel();
    const LookupController *entry = panel ? panel->lookupController() : nullptr;
    if (!entry)
        return {};
    return {entry->text(EntryField::callSignTextField), entry->text(EntryField::utcTextField),
            entry->text(EntryField::megahertzTextField), entry->text(EntryField::rstsTextField),
            entry->text(EntryField::modeTextField),      entry->text(EntryField::emailTextField)};
}

void AppQsl::displayQSOImmediate(const QSORecord &qso) { m_app.displayQSOImmediate(qso); }

bool AppQsl::kmDistance() const { return m_app.settings().general.kmDistance.value(); }

QString AppQsl::qslPath() const
{
    QString folder = m_app.paths().qslPath;
    // "/cards//" becomes "/cards", but a lone "/" is kept, since chopping it would leave the empty
    // text that selects the default folder below.
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    if (folder.isEmpty())
        folder = m_app.dataPath() + QStringLiteral("/QSL");
    // Also makes missing parent folders, and does no harm when the folder exists, so each call can
    // repeat it.
    QDir().mkpath(folder);
    return folder;
}

QSLFontService AppQsl::fonts() const { return &AppController::myFontFamily; }

std::optional<QSOList> AppQsl::selectedQSOsOfSnapshot()
{
    // No value means the snapshot was refused, which the caller can tell from an empty selection.
    if (!m_app.getQualifiedLogSnapShot())
        return std::nullopt;
    return m_app.selectedQSOs();
}

int AppQsl::numberOfRowsSelected() const { return int(m_app.selectedQSOs().size()); }

void AppQsl::deSelectQSOinTable(const QSORecord &qso) { m_app.deSelectQSOinTable(qso); }

void AppQsl::tagQSLSentReceived(int field, const QString &stamp) { m_app.tagQSLSentReceived(field, stamp); }

bool AppQsl::checkForCancelAlert(const QString &message) { return m_app.checkForCancelAlert(message); }

void AppQsl::shareEmailTo(const QStringList &recipients, const QString &subject, const QString &body,
                          const QString &picturePath)
{
    ::shareEmailTo(recipients, subject, body, {picturePath});
}

void AppQsl::openInImageViewer(const QString &path) { openFileWithApp(path, QStringLiteral("xdg-open"), true); }

void AppQsl::beep() { QApplication::beep(); }

void AppQsl::showCriticalAlert(const QString &message, const QString &informativeText)
{
    QWidget *parent = m_controller->panel() ? m_controller->panel()->window() : nullptr;
    QMessageBox box(QMessageBox::Critical, message, message, QMessageBox::Ok, parent);
    box.setInformativeText(informativeText);
    box.exec();
}
