#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class XMLModelObject;
using XMLModelObjectPtr = std::shared_ptr<XMLModelObject>;

// What the XML reader needs to know about one model class: its name, which
// child elements it takes as fields, and the named setter that receives each
// field's text. Built once per class (a function-local static in the class)
// and never changed afterwards, so any thread may read it.
class XMLModelClass
{
public:
    using Setter = std::function<void(XMLModelObject &object, const QString &text)>;
    using Factory = std::function<XMLModelObjectPtr()>;

    const QString &className() const { return m_className; }
    // The child element names taken as fields; only membership counts.
    const QSet<QString> &childElements() const { return m_childElements; }
    // Child element name to the name of the setter that receives its text.
    const QHash<QString, QString> &setterMethodsAndChildElementNames() const { return m_setterNames; }

    bool hasSetter(const QString &setterName) const { return m_setters.contains(setterName); }
    // Calls the setter of that name; false when the class has none.
    bool callSetter(XMLModelObject &object, const QString &setterName, const QString &text) const;

    XMLModelObjectPtr create() const { return m_factory ? m_factory() : nullptr; }

private:
    template<typename T>
    friend class XMLModelClassBuilder;

    QString m_className;
    QSet<QString> m_childElements;
    QHash<QString, QString> m_setterNames;
    QHash<QString, Setter> m_setters;
    Factory m_factory;
};

// Fills a description field by field:
//   XMLModelClassBuilder<club_log_prefix>("club_log_prefix")
//       .field("call", "setCall", [](club_log_prefix &o, const QString &t) { o.call = t; })
//       .build();
template<typename T>
class XMLModelClassBuilder
{
public:
    explicit XMLModelClassBuilder(const QString &className)
    {
        m_class.m_className = className;
        m_class.m_factory = [] { return std::make_shared<T>(); };
    }

    XMLModelClassBuilder &field(const QString &childElement, const QString &setterName,
                                std::function<void(T &, const QString &)> setter)
    {
        m_class.m_childElements.insert(childElement);
        m_class.m_setterNames.insert(childElement, setterName);
        // A field without a setter function names a setter the class lacks:
        // its text is dropped.
        if (!setter)
            return *this;
        m_class.m_setters.insert(setterName, [setter = std::move(setter)](XMLModelObject &object,
                                                                         const QString &text) {
            setter(static_cast<T &>(object), text);
        });
        return *this;
    }

    XMLModelClass build() { return std::move(m_class); }

private:
    XMLModelClass m_class;
};

// Base of every object the XML reader creates. A model class describes itself
// through modelClass(); the reader fills it through the setters named there
// and keeps the XML attributes it met in rawAttributes.
class XMLModelObject
{
public:
    using Attributes = QHash<QString, QString>;

    virtual ~XMLModelObject();

    virtual const XMLModelClass &modelClass() const = 0;

    const QString &className() const { return modelClass().className(); }

    // Absent until the reader stores the first attribute.
    const std::optional<Attributes> &rawAttributes() const { return m_rawAttributes; }
    Attributes *XMLAttributes() { return m_rawAttributes ? &*m_rawAttributes : nullptr; }
    void setXMLAttributes(Attributes attributes) { m_rawAttributes = std::move(attributes); }

    // Classes the reader may create by name. Registration is idempotent and
    // thread-safe; a caller registers the classes it maps before parsing.
    static void registerClass(const XMLModelClass &modelClass);
    static const XMLModelClass *registeredClass(const QString &className);

private:
    std::optional<Attributes> m_rawAttributes;
};
