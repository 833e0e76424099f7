// The sig prefix table of the cluster line parser: where it is read from,
// and the table built into the program for when no file can be read.
#include "spots/intake/QBClusterParser.h"

#include "platform/DebugLog.h"
#include "reference/DataFileText.h"
#include "spots/intake/ClusterParserHost.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString pathIn(const QString &folder, const char *fileName)
{
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QString::fromLatin1(fileName));
}

bool isReadableFile(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isReadable();
}

// The whole file as text, or none with *error set.
std::optional<QString> readText(const QString &path, QString *error)
{
    const std::optional<QByteArray> bytes = DataFileText::readFile(path, error);
    return bytes ? DataFileText::decodeUtf8(*bytes, error) : std::nullopt;
}

} // namespace

void QBClusterParser::loadSigPrefixes()
{
    const QString updated = pathIn(m_host.dataPath(), SigPrefixTable::fileName);
    const QString shipped = pathIn(m_host.shippedDataFilesPath(), SigPrefixTable::fileName);
    QString path = updated;
    if (!isReadableFile(path)) {
        if (QFileInfo::exists(updated))
            debugLog(QStringLiteral("loadSigPrefixes:cannot read [%1], trying the shipped copy").arg(updated));
        path = shipped;
    }
    if (!isReadableFile(path)) {
        debugLog(QStringLiteral("loadSigPrefixes array:no file to load:[%1]").arg(shipped.isEmpty() ? updated : shipped));
        factorySigPrefixes();
        return;
    }
    QString error;
    const std::optional<QString> text = readText(path, &error);
    if (!text) {
        const QString description = QStringLiteral("%1: %2").arg(path, error);
        debugLog(QStringLiteral("loadSigPrefixes:Error:[%1]").arg(description));
        m_host.showNotificationWithTitle(QStringLiteral("Sig Prefix File Read Error"), description);
        factorySigPrefixes();
        return;
    }
    // Built aside: parses running meanwhile keep the table they started with.
    auto table = std::make_shared<const SigPrefixTable>(SigPrefixTable::fromFileText(*text));
    const QString sizes = table->sizesText();
    m_sigPrefixes.store(std::move(table));
    debugLog(QStringLiteral("dxcluster:loadSigPrefixes:%1 loaded from sig_prefixes.dat").arg(sizes));
}

void QBClusterParser::factorySigPrefixes()
{
    auto table = std::make_shared<const SigPrefixTable>(SigPrefixTable::builtIn(builtInCountryCodes()));
    const QString sizes = table->sizesText();
    m_sigPrefixes.store(std::move(table));
    debugLog(QStringLiteral("factorySigPrefixes:%1").arg(sizes));
}

// The ISO 3166-1 codes shipped in data_files; without them no park, castle
// or DCI reference is known until a "sig_prefixes.dat" arrives.
QStringList QBClusterParser::builtInCountryCodes() const
{
    const QString path = pathIn(m_host.shippedDataFilesPath(), SigPrefixTable::countryCodesFileName);
    QString error;
    const std::optional<QString> text = path.isEmpty() ? std::nullopt : readText(path, &error);
    if (!text) {
        debugLog(QStringLiteral("factorySigPrefixes:no country codes:[%1] %2")
                     .arg(path.isEmpty() ? QString::fromLatin1(SigPrefixTable::countryCodesFileName) : path, error));
        return {};
    }
    return SigPrefixTable::countryCodesFromText(*text);
}
