#pragma once

#include "awards/qsl/QSLCardHost.h"

#include <memory>

class AppController;
class MainTabs;
class QSLController;

// The QSL page in the running program: places the card designer on the main
// window's QSL page and answers what the card asks (the station, the contact
// the entry panel shows, the log window's selection, fonts, the QSL folder,
// the image viewer and the mail program).
class AppQsl : public QSLCardHost
{
public:
    explicit AppQsl(AppController &app);
    ~AppQsl() override;

    QSLController &controller() const { return *m_controller; }
    void addToMainTabs(MainTabs &tabs);

    // QSLCardHost
    QSLStationFields station() const override;
    QSLContactFields displayedContact() const override;
    void displayQSOImmediate(const QSORecord &qso) override;
    bool kmDistance() const override;
    QString qslPath() const override;
    QSLFontService fonts() const override;
    std::optional<QSOList> selectedQSOsOfSnapshot() override;
    int numberOfRowsSelected() const override;
    void deSelectQSOinTable(const QSORecord &qso) override;
    void tagQSLSentReceived(int field, const QString &stamp) override;
    bool checkForCancelAlert(const QString &message) override;
    void shareEmailTo(const QStringList &recipients, const QString &subject, const QString &body,
                      const QString &picturePath) override;
    void openInImageViewer(const QString &path) override;
    void beep() override;
    void showCriticalAlert(const QString &message, const QString &informativeText) override;

private:
    AppController &m_app;
    std::unique_ptr<QSLController> m_controller;
};
