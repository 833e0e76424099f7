#pragma once

#include "core/XMLReaderSAX.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// Reads one callbook reply with the reader map the client gives. Replies are
// outside data: a reply is small, so anything larger, deeper or with longer
// values than a station record ever needs is refused as a parse error, and
// nothing of it is used or cached.
class CallbookReplyReader
{
public:
    explicit CallbookReplyReader(QHash<QString, QString> readerMap);

    bool parse(const QByteArray &reply);
    const QList<XMLModelObjectPtr> &parsedModelObjects() const { return m_reader.parsedModelObjects(); }
    // Empty when the reader reported no error.
    const QString &errorText() const { return m_errorText; }
    // The reply as a log line may quote it: without secrets, and cut short.
    static QString quotedReply(const QByteArray &reply);

private:
    XMLReaderSAX m_reader;
    QString m_errorText;
};
