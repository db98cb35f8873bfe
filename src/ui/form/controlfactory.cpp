/*
 * Maps control type names to creator functions and builds a window's widgets from a stored layout.
 * Names are lower-cased on insert and on lookup. createAll walks the controls in layout order and
 * resolves each container through the widgets already made. It then applies names, type and
 * geometry to each widget and shows it.
 */
#include "ui/form/controlfactory.h"

#include "ui/form/formhost.h"

namespace form {

void ControlFactory::registerType(const QString &type, Creator creator)
{
    // QHash::insert replaces any creator already stored under the same lower-cased name.
    m_creators.insert(type.toLower(), std::move(creator));
}

bool ControlFactory::hasType(const QString &type) const
{
    return m_creators.contains(type.toLower());
}

QWidget *ControlFactory::create(const ControlLayout &layout, QWidget *parent, FormHost *host) const
{
    const auto it = m_creators.constFind(layout.type.toLower());
    if (it == m_creators.constEnd())
        return nullptr;
    return (*it)(layout, parent, host);
}

QMap<QString, QWidget *> ControlFactory::createAll(const FormLayout &layout, QWidget *form, FormHost *host,
                                                   QStringList *skipped) const
{
    QMap<QString, QWidget *> made;
    QHash<QString, QWidget *> containers; // lower-case control name -> widget
    const Twips twips = host ? host->twips() : Twips();
    for (const ControlLayout &c : layout.controls) {
        QWidget *parent = form;
        if (!c.container.isEmpty()) {
            // A container must have been made earlier in the loop. If its creation was skipped,
            // every control inside it is skipped too, and so on down.
            parent = containers.value(c.container.toLower());
            if (!parent) {
                if (skipped)
                    *skipped << c.objectName();
                continue;
            }
        }
        QWidget *w = create(c, parent, host);
        if (!w) {
            if (skipped)
                *skipped << c.objectName();
            continue;
        }
        // This runs after the creator, so the layout's name and geometry override any the creator
        // set.
        applyGeometry(w, c, twips);
        w->show();
        made.insert(c.objectName(), w);
        // Control-array elements share one name, so only the first widget made under it serves as
        // that name's container.
        if (!containers.contains(c.name.toLower()))
            containers.insert(c.name.toLower(), w);
    }
    return made;
}

void ControlFactory::applyGeometry(QWidget *widget, const ControlLayout &layout, const Twips &twips)
{
    if (!widget)
        return;
    widget->setObjectName(layout.objectName());
    widget->setProperty("controlType", layout.type);
    widget->setGeometry(twips.pixelsX(layout.left), twips.pixelsY(layout.top), twips.pixelsX(layout.width),
                        twips.pixelsY(layout.height));
}

} // namespace form
