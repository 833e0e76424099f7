#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

// The feature switches the maker publishes: a text of "0"/"1" digits, one per
// feature. Position 0 allows the web map's static maps, position 1 local
// weather in the entry panel.
class FeatureSwitches
{
public:
    static constexpr int staticMapsPosition = 0;
    static constexpr int localWeatherPosition = 1;
    static constexpr int requestTimeoutMs = 5000;

    // Every switch on: the answer whenever nothing usable arrives.
    static QString defaultSwitches() { return QStringLiteral("11111111"); }
    static QString relativePath() { return QStringLiteral("vlmrfc_data_files/vlmr_fc_static.dat"); }

    // The switches a reply stands for. Only a successful (2xx) reply whose
    // body is a text of digits counts; an error page, a transport error or an
    // empty body gives the default, so a broken server never turns a feature off.
    static QString switchesFromReply(int httpStatus, const QByteArray &body, bool transportError);

    // True when the text is longer than the index and its character there is "1".
    static bool stringVarAtIndexEnabled(const QString &switches, int index);
};

// One fetch of the switches, on the thread that owns it (the main thread in
// the program). The completion runs once, within the time-out, whatever
// happens to the request.
class FeatureSwitchFetch : public QObject
{
    Q_OBJECT

public:
    using Completion = std::function<void(const QString &switches)>;

    explicit FeatureSwitchFetch(QObject *parent = nullptr);
    ~FeatureSwitchFetch() override;

    void fetch(const QUrl &url, Completion completion, int timeoutMs = FeatureSwitches::requestTimeoutMs);

private:
    QNetworkAccessManager *m_network;
};
