#pragma once

#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QString>
#include <functional>
#include <thread>

// The python update server on 127.0.0.1, serving the files of its own folder;
// started for one test and stopped at its end.
// With a certificate and its key it speaks only TLS.
class FakeUpdateServer
{
public:
    explicit FakeUpdateServer(const QString &certificateFile = {}, const QString &keyFile = {})
        : m_folder(TestEnvironment::makeTempDir(QStringLiteral("update-server")))
        , m_scheme(certificateFile.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"))
        , m_server(QStringLiteral("updates/fake_update_server.py"),
                   certificateFile.isEmpty() ? QStringList{m_folder}
                                             : QStringList{m_folder, certificateFile, keyFile})
    {
    }

    bool isRunning() const { return m_server.isRunning(); }
    QString folder() const { return m_folder; }

    // mode: "files", "nodate", "gone", "error", "short", "slow" or "stall"
    // (see fake_update_server.py).
    QString url(const QString &name, const QString &mode = QStringLiteral("files")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/%3/%4").arg(m_scheme).arg(m_server.port()).arg(mode, name);
    }
    QString base(const QString &mode = QStringLiteral("files")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/%3/").arg(m_scheme).arg(m_server.port()).arg(mode);
    }

    void publish(const QString &name, const QByteArray &body, const QDateTime &modified) const
    {
        QFile file(m_folder + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(body);
        file.flush();
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    }

private:
    QString m_folder;
    QString m_scheme;
    PythonTestServer m_server;
};

// A test certificate authority made by the openssl program, a server
// certificate for 127.0.0.1 signed by it, and a self-signed one that no
// authority vouches for.
struct TestCertificates
{
    QString caFile;
    QString serverCertificate;
    QString serverKey;
    QString selfSignedCertificate;
    QString selfSignedKey;
    bool ok = false;

    static TestCertificates make()
    {
        TestCertificates made;
        const QString dir = TestEnvironment::makeTempDir(QStringLiteral("update-tls"));
        auto path = [&dir](const char *name) { return dir + QLatin1Char('/') + QLatin1String(name); };
        QFile extensions(path("server.ext"));
        extensions.open(QIODevice::WriteOnly);
        extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        extensions.close();
        const QStringList newKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        const QList<QStringList> steps{
            QStringList{"req", "-x509"} + newKey
                + QStringList{"-keyout", path("ca.key"), "-out", path("ca.pem"), "-days", "2", "-subj",
                              "/CN=Vellumar Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                              "keyUsage=critical,keyCertSign,cRLSign"},
            QStringList{"req"} + newKey
                + QStringList{"-keyout", path("server.key"), "-out", path("server.csr"), "-subj", "/CN=127.0.0.1"},
            QStringList{"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
                        "-CAcreateserial", "-out", path("server.pem"), "-days", "2", "-extfile", path("server.ext")},
            QStringList{"req", "-x509"} + newKey
                + QStringList{"-keyout", path("self.key"), "-out", path("self.pem"), "-days", "2", "-subj",
                              "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
        };
        for (const QStringList &arguments : steps) {
            QProcess openssl;
            openssl.start(QStringLiteral("openssl"), arguments);
            if (!openssl.waitForFinished(TestWait::limitMs) || openssl.exitCode() != 0)
                return made;
        }
        made = {path("ca.pem"), path("server.pem"), path("server.key"), path("self.pem"), path("self.key"), true};
        return made;
    }
};

// Network checks block their thread; tests run them off the main thread the
// way the update queue does.
template<typename Function>
auto onWorkerThread(Function function)
{
    decltype(function()) result{};
    std::thread worker([&] { result = function(); });
    worker.join();
    return result;
}
