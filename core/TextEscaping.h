#pragma once

#include <QString>

// Escaping for the outside forms text travels in: XML, ADIF fields, URLs and
// form bodies, TCI commands. Each operation takes the text and answers a new
// one; none keeps state.
class TextEscaping
{
public:
    // The five XML special characters as entities.
    static QString stringSafeForXML(const QString &text);
    // Pure-ASCII XML: entities for the special characters and "&#n;" for every
    // code unit from 127 up (a character beyond the BMP gives one per surrogate).
    static QString xmlEscapedASCIIString(const QString &text);
    // Resolves the five named entities (exact case) and numeric references in
    // one pass; anything else, unreadable or out of range stays as written.
    static QString xmlUnescapedString(const QString &text);

    // "&" and "<" for an ADIF field.
    static QString adifEscapedUTF8String(const QString &text);
    // The exact inverse of adifEscapedUTF8String: "&amp;" and "&lt;" resolved in
    // one pass, so "&amp;lt;" gives "&lt;".
    static QString adifUnescapedUTF8String(const QString &text);
    static QString adifPostProcess(const QString &text);

    // Percent-encodes (as UTF-8) all but letters, marks, digits and "-._~/?".
    static QString stringByUrlEncoding(const QString &text);
    static QString stringByUrlEncodingUser(const QString &text);
    static QString stringByUrlEncodingPassword(const QString &text);
    // Form bodies: all but letters, marks, digits and "*-._" (and, when
    // spacesAsPlus, the space, which then becomes "+").
    static QString stringByAddingPercentEncodingForFormData(const QString &text, bool spacesAsPlus);

    // TCI separates its commands with ":", "," and ";": free text carries
    // "^", "~" and "*" in their places.
    static QString stringByTCIEncoding(const QString &text);
};
