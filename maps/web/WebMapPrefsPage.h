#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class WebMapKeys;

// The preferences' Maps page: the operator's own keys for the web map's
// map service, one for the embedded map and one for the static pictures.
// A key is stored when its field is left; the fields show what is stored
// each time the page is shown (the keys are read from the keychain then).
// Main thread.
class WebMapPrefsPage : public QWidget
{
    Q_OBJECT

public:
    explicit WebMapPrefsPage(WebMapKeys &keys, QWidget *parent = nullptr);

    QLineEdit *embedKeyField() const { return m_embedKey; }
    QLineEdit *staticKeyField() const { return m_staticKey; }
    // Why the last key typed was not stored; empty when it was.
    QString refusal() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showStoredKeys();
    void takeKey(QLineEdit *field, const QString &own, bool (WebMapKeys::*set)(const QString &));

    WebMapKeys &m_keys;
    QLineEdit *m_embedKey = nullptr;
    QLineEdit *m_staticKey = nullptr;
    QLabel *m_refusal = nullptr;
};
