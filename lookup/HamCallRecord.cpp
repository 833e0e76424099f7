/*
 * Finds the line of a raw HamCall reply that answers the call and splits it into fields. Each line
 * is cleaned, then tested for an error and for the call; the first line that decides the outcome
 * ends the parse. A station line is walked byte by byte: a tag byte opens a field, and its text
 * runs up to the next byte of 181 or more. Most values go to a field of their own, while some are
 * gathered, with a label, into the one comments text.
 */
#include "lookup/HamCallRecord.h"

#include "core/StringToolkit.h"

#include <QList>

namespace {

// Equal to firstTag, but with no upper bound: the bytes 0xFE and 0xFF also end a value, though
// they do not open one.
constexpr unsigned char firstTokenByte = 181;

// Changes only a to z, whatever the locale, so tag bytes pass through untouched.
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

QByteArray asciiUpper(const QByteArray &bytes)
{
    QByteArray upper(bytes);
    for (char &c : upper)
        c = asciiUpper(c);
    return upper;
}

// The value's 7-bit text. Bytes 128 to 180 are no text HamCall sends: they
// are dropped rather than guessed at.
QString valueText(const char *bytes, qsizetype length)
{
    QString text;
    text.reserve(length);
    for (qsizetype i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 128)
            text.append(QLatin1Char(char(byte)));
    }
    return text;
}

// One pass of each cleaning rule; true when it removed a tag, an entity or a
// brace group (a cut at an unmatched "{" alone is no reason for another pass).
bool cleaningPass(QByteArray &line)
{
    bool removed = false;
    const qsizetype tagEnd = line.indexOf('>');
    if (tagEnd >= 0) {
        // Searching back from the first closing bracket finds the nearest opening one, so nested
        // tags are taken out from the inside.
        const qsizetype tagStart = line.lastIndexOf('<', tagEnd);
        if (tagStart >= 0) {
            line.remove(tagStart, tagEnd - tagStart + 1);
            removed = true;
        }
    }
    const qsizetype entityEnd = line.indexOf(';');
    if (entityEnd >= 0) {
        // An entity is dropped, not decoded into its character.
        const qsizetype entityStart = line.lastIndexOf('&', entityEnd);
        if (entityStart >= 0) {
            line.remove(entityStart, entityEnd - entityStart + 1);
            removed = true;
        }
    }
    const qsizetype braceEnd = line.indexOf('}');
    if (braceEnd >= 0) {
        const qsizetype braceStart = line.lastIndexOf('{', braceEnd);
        // With no opening brace before it, the cut starts at the beginning of the line: "ab}cd"
        // becomes "cd", while "a{b}c" becomes "ac".
        line.remove(std::max<qsizetype>(braceStart, 0), braceEnd - std::max<qsizetype>(braceStart, 0) + 1);
        removed = true;
    } else {
        const qsizetype open = line.lastIndexOf('{');
        // A brace that is never closed cuts off the rest of the line: "ab{cd" becomes "ab".
        if (open >= 0)
            line.truncate(open);
    }
    return removed;
}

// One row for a first letter of the class value: the label to add to the comments, and whether the
// value itself is written after it.
struct ClassMark
{
    char letter;
    const char *label;
    bool withValue;
};

constexpr ClassMark classMarks[] = {
    {'A', "International", false},       {'C', "Club:", true},     {'D', "FCC Delete:", true},
    {'I', "U.S. Individual", false},     {'L', "FCC Delete Requested:", true},
    {'M', "Military:", true},            {'Q', "SK in QST:", true}, {'R', "Races:", true},
    {'V', "Vanity:", true},              {'W', "LoTW", false},      {'X', "Cross Reference:", true},
    {'Z', "Internal:", true},            {'-', "Not in FCC DB:", true},
};

} // namespace

// Returns the full length when no such byte follows, and 0 when the next byte is already one,
// which gives an empty value.
qsizetype HamCallRecord::scanForToken(const char *bytes, qsizetype length)
{
    qsizetype count = 0;
    while (count < length && static_cast<unsigned char>(bytes[count]) < firstTokenByte)
        ++count;
    return count;
}

QByteArray HamCallRecord::cleanLine(QByteArray line)
{
    // One pass removes at most one tag, one entity and one brace group, so passes repeat until
    // none is found. The loop ends because each pass that returns true has shortened the line.
    while (!line.isEmpty() && cleaningPass(line)) {
    }
    return line;
}

bool HamCallRecord::parseHamCallBuffer(const QByteArray &reply, const QString &callSign)
{
    if (reply.isEmpty())
        return false;
    call_NotFound = false;
    callAnswered = false;
    comments.clear();
    QByteArray text(reply);
    text.removeIf([](char c) { return c == '\0'; });
    // Both the call and the line are compared in upper case, so the match ignores case.
    const QByteArray wanted = asciiUpper(callSign.toLatin1());
    for (const QByteArray &raw : text.split('\n')) {
        if (raw.isEmpty())
            continue;
        if (raw.size() > longestLine) {
            ++longLinesSkipped;
            continue;
        }
        // Cleaning comes before the tests, so words inside tags or brace groups count neither as
        // an error nor as the call.
        const QByteArray line = cleanLine(raw);
        // Used for the tests only; the fields are read from the line with its own case.
        const QByteArray upper = asciiUpper(line);
        if (upper.contains("ERROR"))
            return false;
        // An empty call must be ruled out first, because every line contains the empty text.
        if (wanted.isEmpty() || !upper.contains(wanted))
            continue;
        callAnswered = true;
        if (upper.contains("NOT FOUND"))
            call_NotFound = true;
        else
            readStationLine(line);
        // The first line naming the call settles the reply; later lines are not read.
        return true;
    }
    return true;
}

// Text before the first tag is ignored. With the bytes 0xB8 "Ann" 0xBA "Lee", the scan at 0xB8
// gives a length of 3 and first_name becomes "Ann"; the loop then passes over those three letters
// and meets 0xBA.
void HamCallRecord::readStationLine(const QByteArray &line)
{
    const char *bytes = line.constData();
    const qsizetype size = line.size();
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < firstTag || byte > lastTag)
            continue;
        // For a tag in the last position the remaining size is 0, so nothing is read past the end.
        const qsizetype length = scanForToken(bytes + i + 1, size - i - 1);
        applyTag(byte, valueText(bytes + i + 1, length));
    }
}

// A tag that comes twice overwrites its field with the later value; tags without a case are
// ignored.
void HamCallRecord::applyTag(unsigned char tag, const QString &value)
{
    switch (tag) {
    case 0xB5: call = value; break;
    case 0xB6: license_class = value; break;
    case 0xB7: applyClassMark(value); break;
    case 0xB8: first_name = value; break;
    case 0xB9: middle_name = value; break;
    case 0xBA: last_name = value; break;
    case 0xBB: suffix = value; break;
    case 0xBC: street = value; break;
    case 0xBF: city = value; break;
    case 0xC0: state = value; break;
    case 0xC1: zip = value; break;
    // No comment is added here, unlike for the dates below: HamCallClient adds the birth date
    // under its own switch.
    case 0xC2: dob = formattedDate(value); break;
    case 0xC3:
        dfi = formattedDate(value);
        addComment(QStringLiteral("First Issued:"), dfi);
        break;
    case 0xC4:
        dex = formattedDate(value);
        addComment(QStringLiteral("Expires:"), dex);
        break;
    case 0xC5:
        dlc = formattedDate(value);
        addComment(QStringLiteral("Last Changed:"), dlc);
        break;
    case 0xC6: county = value; break;
    case 0xC8: latitude = value; break;
    case 0xC9: longitude = value; break;
    case 0xCA: grid = value; break;
    case 0xCC: previous_call = value; break;
    case 0xCD: addComment(QStringLiteral("Prev Class:"), value); break;
    case 0xCF: email = value; break;
    case 0xD0: qsl_manager = value; break;
    case 0xD1: postal_country = value; break;
    case 0xD2: web = value; break;
    case 0xD6: addComment(QStringLiteral("TEL:"), value); break;
    case 0xD8: ten_ten = value; break;
    case 0xDA: iota = value; break;
    case 0xDB: addComment(QStringLiteral("FISTS:"), value); break;
    case 0xDC: addComment(QStringLiteral("QCWA:"), value); break;
    case 0xFB: cq = value; break;
    case 0xFC: itu = value; break;
    case 0xFD: continent = value; break;
    default: break;
    }
}

// Only the first character picks the row. Where the row takes the value, it is written whole,
// letter included: "V12" adds "Vanity:V12", while "A" adds just "International". A letter without
// a row adds nothing.
void HamCallRecord::applyClassMark(const QString &value)
{
    if (value.isEmpty())
        return;
    const char letter = value.at(0).toLatin1();
    for (const ClassMark &mark : classMarks) {
        if (mark.letter != letter)
            continue;
        addComment(QLatin1String(mark.label), mark.withValue ? value : QString());
        return;
    }
}

void HamCallRecord::addComment(const QString &label, const QString &value)
{
    // Only the label goes through the joining call; the value is appended afterwards, so it stands
    // directly behind its label.
    comments = StringToolkit::addWithOptionalComma(comments, label) + value;
}

QString HamCallRecord::formattedDate(const QString &value)
{
    // A date too short for both marks is kept as sent: half a date is no date.
    if (value.size() < 6)
        return value;
    QString date = value;
    date.insert(4, QLatin1Char('-'));
    // Position 7 counts the dash just inserted: "19800115" becomes "1980-0115" and then
    // "1980-01-15".
    date.insert(7, QLatin1Char('-'));
    return date;
}
