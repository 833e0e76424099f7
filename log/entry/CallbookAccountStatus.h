#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// What the lookup page shows of the callbook accounts besides their settings:
// the status the services report (lookup count, expiry, the service's time,
// the last error, "Expired" for a session key a service dropped), and the
// page's account-test requests. The lookups write it, the page shows it.
// Main thread.
class CallbookAccountStatus : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // By the field's name ("qrzLookupsTextField"); "" while nothing was reported.
    QString text(const QString &field) const { return m_texts.value(field); }
    void setText(const QString &field, const QString &text);
    // The page's account-test button of the service ("QRZ XML").
    void requestAccountTest(const QString &service) { emit accountTestRequested(service); }

signals:
    void changed(const QString &field);
    void accountTestRequested(const QString &service);

private:
    QHash<QString, QString> m_texts;
};
