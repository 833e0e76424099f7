#pragma once

#include "awards/qsl/QSLCardDesign.h"
#include "records/QSOList.h"

#include <QString>
#include <QStringList>
#include <optional>

// The contact the entry panel shows, as the QSL page reads it.
struct QSLContactFields
{
    QString call;
    QString timeOn;
    QString megahertz;
    QString rst;
    QString mode;
    QString email;
};

// The station as the card shows it.
struct QSLStationFields
{
    QString call;
    QString grid;
    QString city;
    QString street;
    QString state;
    QString country;
    QString zip;
};

// What the QSL card asks of the rest of the program. Main thread.
class QSLCardHost
{
public:
    virtual ~QSLCardHost() = default;

    virtual QSLStationFields station() const = 0;
    virtual QSLContactFields displayedContact() const = 0;
    // Shows the contact in the entry panel at once.
    virtual void displayQSOImmediate(const QSORecord &qso) = 0;
    // Whether distances (and so the card's size) are metric.
    virtual bool kmDistance() const = 0;
    virtual QString qslPath() const = 0;
    virtual QSLFontService fonts() const = 0;

    // The selected contacts of the log table's snapshot: nothing when the
    // log is busy, empty when nothing is selected.
    virtual std::optional<QSOList> selectedQSOsOfSnapshot() = 0;
    virtual int numberOfRowsSelected() const = 0;
    virtual void deSelectQSOinTable(const QSORecord &qso) = 0;
    // The QSL-sent stamping of the selection (field code 4).
    virtual void tagQSLSentReceived(int field, const QString &stamp) = 0;
    // Whether the operator pressed Escape; shows the message when so.
    virtual bool checkForCancelAlert(const QString &message) = 0;

    // Hands the mail, with the picture file attached, to the operator's mail program.
    virtual void shareEmailTo(const QStringList &recipients, const QString &subject, const QString &body,
                              const QString &picturePath) = 0;
    // Opens the file in the desktop's image viewer.
    virtual void openInImageViewer(const QString &path) = 0;
    virtual void beep() = 0;
    virtual void showCriticalAlert(const QString &message, const QString &informativeText) = 0;
};
