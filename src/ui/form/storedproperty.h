#pragma once

#include <QVariant>

#include <vector>

namespace form {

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

} // namespace form
