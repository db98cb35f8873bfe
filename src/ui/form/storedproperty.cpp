/*
 * Looks up and writes a control's stored properties from a table. Both functions walk the table in
 * order and match stored names exactly, case included.
 */
#include "ui/form/storedproperty.h"

#include "ui/form/propertybag.h"

#include <QObject>

namespace form {

QVariant storedDefault(const StoredProperties &table, const char *name)
{
    for (const StoredProperty &p : table)
        if (qstrcmp(p.name, name) == 0)
            return p.absent;
    return QVariant();
}

void writeStoredProperties(const QObject &control, const StoredProperties &table, PropertyBag &bag,
                           const std::function<void(const char *name)> &writeOwn)
{
    for (const StoredProperty &p : table) {
        // An invalid read default marks a value taken from elsewhere; without writeOwn such
        // entries are not written at all.
        if (!p.absent.isValid()) {
            if (writeOwn)
                writeOwn(p.name);
            continue;
        }
        const QVariant value = control.property(p.property ? p.property : p.name);
        // A missing Qt property gives an invalid value and is skipped, leaving any earlier entry
        // in the bag untouched.
        if (value.isValid())
            bag.writeProperty(QString::fromLatin1(p.name), value, p.absent);
    }
}

} // namespace form
