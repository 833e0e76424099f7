#include "log/exchange/AdifReadPass.h"

namespace {

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

void AdifReadPass::raiseAdifLastLogid(qint64 logid)
{
    if (logid > m_adifLastLogid)
        m_adifLastLogid = logid;
}

QString AdifReadPass::text(QByteArrayView utf8)
{
    // The interner wants well-formed UTF-8; plain ASCII always is, and the
    // values worth sharing (modes, bands, reports, own call) are ASCII.
    if (utf8.size() <= QSOTextInterner::maxInternedLength && isAscii(utf8))
        return m_interner.text(utf8.data(), int(utf8.size()));
    return QString::fromUtf8(utf8);
}
