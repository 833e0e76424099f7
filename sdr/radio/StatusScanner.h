#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// A cursor over one status line that skips nothing by itself: every space,
// "=" and "|" is consumed explicitly by the parser, so keys that hold spaces
// ("filter_sharpness VOICE level") and empty values read as they stand.
// Holds its own copy of the text, so a parser may keep it beyond the line.
class StatusScanner
{
public:
    explicit StatusScanner(QString text) : m_text(std::move(text)) {}

    const QString &text() const { return m_text; }
    qsizetype position() const { return m_position; }
    void setPosition(qsizetype position) { m_position = qBound(qsizetype(0), position, m_text.size()); }
    bool atEnd() const { return m_position >= m_text.size(); }
    // The text from the cursor to the end.
    QStringView remaining() const { return QStringView(m_text).mid(m_position); }

    // Consumes the literal when the text at the cursor begins with it.
    bool scanString(QStringView literal);
    // Consumes one character when it is the one at the cursor.
    bool scanCharacter(QChar character);
    // Everything up to (not including) the first of the stop characters, or
    // to the end; may be empty.
    QString scanUpToAnyOf(QStringView stops);
    QString scanUpTo(QChar stop) { return scanUpToAnyOf(QStringView(&stop, 1)); }
    // Everything up to (not including) the literal, or to the end.
    QString scanUpToString(QStringView literal);
    // Consumes characters while they are among the given ones.
    void skipAnyOf(QStringView characters);
    // An optional sign and decimal digits; on failure the cursor stays put.
    // Numbers past the 64-bit range read as its nearest end.
    bool scanInteger(qint64 &value);
    // A decimal number ("-1.5", "14.0743", "1e3"); on failure the cursor stays put.
    bool scanDouble(double &value);

private:
    QString m_text;
    qsizetype m_position = 0;
};
