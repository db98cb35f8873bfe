#pragma once

#include <QVariant>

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
};

using StoredProperties = std::vector<StoredProperty>;

// Writes the table's entries in order from the control's Qt properties of the same names,
// leaving out values equal to their read defaults. Entries without a read default (taken from
// elsewhere) are the caller's to write.
void writeStoredProperties(const QObject &control, const StoredProperties &table, PropertyBag &bag);

} // namespace form
