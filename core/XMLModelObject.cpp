#include "core/XMLModelObject.h"

#include <QReadWriteLock>

namespace {

// The classes live as function-local statics of their own code and outlive
// every reader, so the registry only keeps pointers to them.
struct ModelClassRegistry
{
    QReadWriteLock lock;
    QHash<QString, const XMLModelClass *> classes;
};

ModelClassRegistry &registry()
{
    static ModelClassRegistry *instance = new ModelClassRegistry;
    return *instance;
}

} // namespace

bool XMLModelClass::callSetter(XMLModelObject &object, const QString &setterName, const QString &text) const
{
    const auto setter = m_setters.constFind(setterName);
    if (setter == m_setters.cend())
        return false;
    (*setter)(object, text);
    return true;
}

XMLModelObject::~XMLModelObject() = default;

void XMLModelObject::registerClass(const XMLModelClass &modelClass)
{
    ModelClassRegistry &classes = registry();
    QWriteLocker guard(&classes.lock);
    classes.classes.insert(modelClass.className(), &modelClass);
}

const XMLModelClass *XMLModelObject::registeredClass(const QString &className)
{
    ModelClassRegistry &classes = registry();
    QReadLocker guard(&classes.lock);
    return classes.classes.value(className, nullptr);
}
