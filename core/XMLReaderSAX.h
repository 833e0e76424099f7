#pragma once

#include "core/XMLModelObject.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QXmlStreamReader;

// Turns an XML document into a flat list of model objects, in the order of
// their start tags, without building a tree. The caller maps element names
// to registered model classes; each class names the child elements it takes
// and the setter for each. A reader serves one document: make a new one for
// the next.
//
// The input is outside data, so it is bounded: a document larger than the
// byte limit, nested deeper than the depth limit, with more objects or longer
// element text than allowed is refused, and so is any DTD that declares
// entities or any entity reference that would need one (no entity is ever
// fetched or expanded beyond the five predefined ones and character
// references).
class XMLReaderSAX
{
public:
    struct Limits
    {
        qint64 maxBytes = 64 * 1024 * 1024;
        int maxDepth = 256;
        qint64 maxElementTextLength = 4 * 1024 * 1024;
        qint64 maxModelObjects = 4 * 1000 * 1000;
    };

    struct ParseError
    {
        long code = 0;
        QString description;
        qint64 line = 0;
        qint64 column = 0;
    };

    XMLReaderSAX();
    explicit XMLReaderSAX(const Limits &limits);
    ~XMLReaderSAX();
    XMLReaderSAX(const XMLReaderSAX &) = delete;
    XMLReaderSAX &operator=(const XMLReaderSAX &) = delete;

    // Element name to model class name.
    const QHash<QString, QString> &modelObjectDictionary() const { return m_modelObjectDictionary; }
    void setModelObjectDictionary(QHash<QString, QString> dictionary) { m_modelObjectDictionary = std::move(dictionary); }

    // True when the whole document was read without error. On failure the
    // error goes to *parseError when given, and the objects made so far stay
    // in parsedModelObjects (callers do not use them).
    bool parseXMLData(const QByteArray &data, ParseError *parseError = nullptr);
    bool parseXMLFileAtURL(const QString &path, ParseError *parseError = nullptr);

    const QList<XMLModelObjectPtr> &parsedModelObjects() const { return m_parsedModelObjects; }
    const XMLModelObjectPtr &currentModelObject() const { return m_currentModelObject; }
    const std::optional<QString> &currentElementContent() const { return m_currentElementContent; }
    const std::optional<QString> &childElementSetterSelectorName() const { return m_childElementSetterSelectorName; }

private:
    bool run(QXmlStreamReader &xml, ParseError *parseError);
    bool refuseUnsafeToken(QXmlStreamReader &xml);
    void startElement(QXmlStreamReader &xml);
    void endElement(const QString &key);
    void characters(QXmlStreamReader &xml);
    void reportError(const QXmlStreamReader &xml, ParseError *parseError) const;

    Limits m_limits;
    QHash<QString, QString> m_modelObjectDictionary;
    QList<XMLModelObjectPtr> m_parsedModelObjects;
    XMLModelObjectPtr m_currentModelObject;
    std::optional<QString> m_currentElementContent;
    std::optional<QString> m_childElementSetterSelectorName;
    int m_depth = 0;
};
