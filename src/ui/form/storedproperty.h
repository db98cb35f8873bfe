#pragma once

#include <QVariant>

#include <functional>
#include <vector>

class QObject;

namespace form {

class PropertyBag;

// One stored property of a control: its stored name, the value read when the store has no
// entry (a value equal to it is not written), and the value a newly placed control starts
// with. An invalid QVariant stands for a value the control takes from elsewhere: the host's
// ambient font or background colour, or the control's own name for a caption.
struct StoredProperty
{
    const char *name;
    QVariant absent;
    QVariant placed;
    // The Qt property holding the value, when it is not named as stored.
    const char *property = nullptr;
};

using StoredProperties = std::vector<StoredProperty>;

// Writes the table's entries in order from the control's Qt properties of the same names,
// leaving out values equal to their read defaults. Entries without a read default (taken from
// elsewhere) are the caller's to write: writeOwn, when given, is called for them in their place.
// The value the table reads for an absent entry (invalid for a name it does not hold).
QVariant storedDefault(const StoredProperties &table, const char *name);

void writeStoredProperties(const QObject &control, const StoredProperties &table, PropertyBag &bag,
                           const std::function<void(const char *name)> &writeOwn = {});

} // namespace form
