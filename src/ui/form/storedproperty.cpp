#include "ui/form/storedproperty.h"

#include "ui/form/propertybag.h"

#include <QObject>

namespace form {

void writeStoredProperties(const QObject &control, const StoredProperties &table, PropertyBag &bag)
{
    for (const StoredProperty &p : table) {
        if (!p.absent.isValid())
            continue;
        const QVariant value = control.property(p.name);
        if (value.isValid())
            bag.writeProperty(QString::fromLatin1(p.name), value, p.absent);
    }
}

} // namespace form
