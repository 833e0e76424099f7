/*
 * Pulls tokens from a stream reader and fills model objects as it goes. After the size check,
 * run() hands tokens to the handlers: a start tag may choose a setter and create an object, text
 * gathers in m_currentElementContent, and an end tag passes that text to the chosen setter. The
 * current object, the pending setter name and the gathered text are shared between the handlers,
 * which therefore depend on document order. A handler stops the parse by raising an error on the
 * stream reader, which ends the loop in run() and is reported there.
 */
#include "core/XMLReaderSAX.h"

#include "platform/DebugLog.h"

#include <QFile>
#include <QXmlStreamReader>

XMLReaderSAX::XMLReaderSAX() = default;

XMLReaderSAX::XMLReaderSAX(const Limits &limits)
    : m_limits(limits)
{
}

XMLReaderSAX::~XMLReaderSAX() = default;

bool XMLReaderSAX::parseXMLData(const QByteArray &data, ParseError *parseError)
{
    // Clearing comes before the checks, so a refused document does not leave the objects of an
    // earlier call in the list.
    m_parsedModelObjects = {};
    // Empty input fails without a log line and leaves *parseError untouched.
    if (data.isEmpty())
        return false;
    if (data.size() > m_limits.maxBytes) {
        // This reader parses nothing; it only carries the message, so that reportError() can treat
        // a size refusal like a parse error.
        QXmlStreamReader refused;
        refused.raiseError(QStringLiteral("document of %1 bytes exceeds the limit of %2 bytes")
                               .arg(data.size())
                               .arg(m_limits.maxBytes));
        reportError(refused, parseError);
        return false;
    }
    QXmlStreamReader xml(data);
    return run(xml, parseError);
}

bool XMLReaderSAX::parseXMLFileAtURL(const QString &path, ParseError *parseError)
{
    m_parsedModelObjects = {};
    QFile file(path);
    // A file that cannot be opened also fails without filling *parseError.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > m_limits.maxBytes) {
        QXmlStreamReader refused;
        refused.raiseError(QStringLiteral("file of %1 bytes exceeds the limit of %2 bytes")
                               .arg(file.size())
                               .arg(m_limits.maxBytes));
        reportError(refused, parseError);
        return false;
    }
    // The size reported above may be outdated or unknown by now. Reading at most one byte past the
    // limit bounds the memory used, and that extra byte makes parseXMLData() refuse the document.
    return parseXMLData(file.read(m_limits.maxBytes + 1), parseError);
}

bool XMLReaderSAX::run(QXmlStreamReader &xml, ParseError *parseError)
{
    // Names are taken as written, prefix included; undeclared prefixes are no error.
    xml.setNamespaceProcessing(false);
    m_depth = 0;
    while (!xml.atEnd() && !xml.hasError()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // The result is not needed here: a refusal has raised an error, and the loop condition
            // sees it.
            refuseUnsafeToken(xml);
            break;
        case QXmlStreamReader::StartElement:
            startElement(xml);
            break;
        case QXmlStreamReader::EndElement:
            // Balances the increment in startElement(), so siblings do not add to the depth.
            --m_depth;
            endElement(xml.qualifiedName().toString());
            break;
        case QXmlStreamReader::Characters:
            characters(xml);
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        reportError(xml, parseError);
        return false;
    }
    return true;
}

// Answers whether the token was refused. A DTD passes when it declares no entities; an entity
// reference that arrives as its own token is one the stream reader could not resolve, so it is
// refused.
bool XMLReaderSAX::refuseUnsafeToken(QXmlStreamReader &xml)
{
    if (xml.tokenType() == QXmlStreamReader::DTD) {
        // A plain <!DOCTYPE name> is harmless; declared entities are how
        // documents reach outside files or blow up in memory.
        if (xml.entityDeclarations().isEmpty())
            return false;
        xml.raiseError(QStringLiteral("documents that declare entities are not accepted"));
        return true;
    }
    xml.raiseError(QStringLiteral("unresolved entity reference &%1; is not accepted").arg(xml.name()));
    return true;
}

void XMLReaderSAX::startElement(QXmlStreamReader &xml)
{
    // The root counts as level 1. With a limit of 256, the 257th nested start tag raises the
    // error.
    if (++m_depth > m_limits.maxDepth) {
        xml.raiseError(QStringLiteral("elements nested deeper than %1 levels").arg(m_limits.maxDepth));
        return;
    }
    const QString key = xml.qualifiedName().toString();
    // Text gathered before this tag is dropped, so a field with nested elements does not mix the
    // parent's earlier text into the child's.
    m_currentElementContent.reset();

    const QString className = m_modelObjectDictionary.value(key);
    if (m_currentModelObject) {
        // The lookup must come before a new object is created below, because it is the enclosing
        // object's class that knows this element as a field. For an element the class does not
        // list, the pending name is left as it was.
        const XMLModelClass &currentClass = m_currentModelObject->modelClass();
        if (currentClass.childElements().contains(key))
            m_childElementSetterSelectorName = currentClass.setterMethodsAndChildElementNames().value(key);
    }

    if (!className.isEmpty()) {
        // Checked before creation, so the list never grows past the limit.
        if (m_parsedModelObjects.size() >= m_limits.maxModelObjects) {
            xml.raiseError(QStringLiteral("more than %1 model objects").arg(m_limits.maxModelObjects));
            return;
        }
        // A class nobody registered is skipped: the map is fixed in code, so
        // this is a programming slip, not bad input.
        if (const XMLModelClass *modelClass = XMLModelObject::registeredClass(className)) {
            m_currentModelObject = modelClass->create();
            // The list shares ownership, so the object survives when m_currentModelObject is reset
            // or replaced.
            m_parsedModelObjects.append(m_currentModelObject);
        }
    }

    // Attributes met before the first object exists have no owner and are ignored.
    if (!m_currentModelObject)
        return;
    const QXmlStreamAttributes attributes = xml.attributes();
    if (attributes.isEmpty())
        return;
    XMLModelObject::Attributes *stored = m_currentModelObject->XMLAttributes();
    // The first attribute creates the table; the pointer is fetched again because the earlier one
    // was null.
    if (!stored) {
        m_currentModelObject->setXMLAttributes({});
        stored = m_currentModelObject->XMLAttributes();
    }
    // Attributes of field elements land in the enclosing object too, so each is stored twice:
    // <call id="7"> gives "id" and "call.id". A later element with the same attribute overwrites
    // "id", while the qualified name still tells the elements apart.
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QString name = attribute.qualifiedName().toString();
        const QString value = attribute.value().toString();
        stored->insert(name, value);
        stored->insert(key + QLatin1Char('.') + name, value);
    }
}

void XMLReaderSAX::endElement(const QString &key)
{
    const bool setterAvailable = m_childElementSetterSelectorName && m_currentModelObject
                                 && m_currentModelObject->modelClass().hasSetter(*m_childElementSetterSelectorName);
    if (!setterAvailable) {
        // A pending name the object lacks stays pending.
        m_currentElementContent.reset();
        return;
    }
    QString value;
    value.reserve(256);
    if (m_currentElementContent)
        value.append(*m_currentElementContent);
    // An empty element does not call the setter, so the field keeps the value it had. Blanks count
    // as text and are passed on untrimmed.
    if (!value.isEmpty())
        m_currentModelObject->modelClass().callSetter(*m_currentModelObject, *m_childElementSetterSelectorName, value);
    if (key == m_currentModelObject->className())
        m_currentModelObject.reset();
    // Both are cleared once the field is done, so the next end tag cannot deliver the same text
    // again.
    m_childElementSetterSelectorName.reset();
    m_currentElementContent.reset();
}

void XMLReaderSAX::characters(QXmlStreamReader &xml)
{
    // CDATA arrives already decoded, so both kinds of text are joined alike.
    const QStringView text = xml.text();
    if (text.isEmpty())
        return;
    if (!m_currentElementContent)
        m_currentElementContent.emplace();
    // One element's text can arrive in several pieces, so the limit applies to the sum and is
    // tested before appending.
    if (m_currentElementContent->size() + text.size() > m_limits.maxElementTextLength) {
        xml.raiseError(QStringLiteral("element text longer than %1 characters").arg(m_limits.maxElementTextLength));
        return;
    }
    m_currentElementContent->append(text);
}

void XMLReaderSAX::reportError(const QXmlStreamReader &xml, ParseError *parseError) const
{
    ParseError error;
    error.code = long(xml.error());
    error.description = xml.errorString();
    error.line = xml.lineNumber();
    // The stream reader counts columns from 0; people and editors from 1.
    error.column = xml.columnNumber() + 1;
    // One-pass arg(): the description is outside text and may hold "%1".
    if (error.description.isEmpty())
        debugLog(QStringLiteral("XMLReaderSAX:parseErrorOccurred: [%1] Line: [%2], Column: [%3]")
                     .arg(QString::number(error.code), QString::number(error.line),
                          QString::number(error.column)));
    else
        debugLog(QStringLiteral("XMLReaderSAX:parseErrorOccurred: [%1] Description: [%2] Line: [%3], Column: [%4]")
                     .arg(QString::number(error.code), error.description, QString::number(error.line),
                          QString::number(error.column)));
    // The error is logged in either case; passing null only gives up the copy.
    if (parseError)
        *parseError = error;
}
