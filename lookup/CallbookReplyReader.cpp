/*
 * Parses one callbook reply under fixed size limits, keeps either the reader's objects or an error
 * text, and prepares the shortened, redacted copy that logs quote.
 */
#include "lookup/CallbookReplyReader.h"

#include "core/SecretRedaction.h"

namespace {

XMLReaderSAX::Limits replyLimits()
{
    XMLReaderSAX::Limits limits;
    limits.maxBytes = 1024 * 1024;
    limits.maxDepth = 16;
    limits.maxElementTextLength = 4096;
    limits.maxModelObjects = 1000;
    return limits;
}

// Counted in bytes of the reply, since the cut is made before decoding.
constexpr qsizetype quotedReplyLength = 2000;

} // namespace

CallbookReplyReader::CallbookReplyReader(QHash<QString, QString> readerMap)
    : m_reader(replyLimits())
{
    m_reader.setModelObjectDictionary(std::move(readerMap));
}

bool CallbookReplyReader::parse(const QByteArray &reply)
{
    XMLReaderSAX::ParseError error;
    if (m_reader.parseXMLData(reply, &error))
        return true;
    // The fallback text keeps errorText() from being empty after a failed parse.
    m_errorText = error.description.isEmpty() ? QStringLiteral("unreadable reply") : error.description;
    return false;
}

QString CallbookReplyReader::quotedReply(const QByteArray &reply)
{
    return SecretRedaction::withoutSecrets(QString::fromUtf8(reply.left(quotedReplyLength)));
}
