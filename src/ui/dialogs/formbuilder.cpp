/*
 * Turns a window's stored layout into a live form: load reads the layout, build applies the form's
 * font, title and size and then has the factory create the controls, and destroyControls removes
 * them again.
 */
#include "ui/dialogs/formbuilder.h"

#include "ui/form/controlfactory.h"
#include "ui/form/formhost.h"
#include "ui/form/systemlog.h"

#include <QWidget>


namespace dialogs {

form::FormLayout FormBuilder::load(const QString &path)
{
    QString error;
    std::optional<form::FormLayout> layout = form::loadFormLayout(path, &error);
    if (!layout) {
        // The layouts ship inside the program: one that cannot be read is a broken build, and
        // a window without its controls would only hide that.
        const QString message = QStringLiteral("cannot read the window layout %1: %2").arg(path, error);
        form::logSystemError(QStringLiteral("FormBuilder"), message);
        qFatal("%s", qPrintable(message));
    }
    return *layout;
}

QMap<QString, QWidget *> FormBuilder::build(const form::FormLayout &layout, QWidget *formWidget,
                                            const form::ControlFactory &factory, form::FormHost *host)
{
    // Without a host, the default Twips scale converts the layout's size.
    const form::Twips twips = host ? host->twips() : form::Twips();
    // The form's font changes only when the layout stores one.
    if (layout.properties.contains(QStringLiteral("Font")))
        formWidget->setFont(layout.properties.readFont(QStringLiteral("Font"), formWidget->font()));
    formWidget->setWindowTitle(layout.caption);
    formWidget->resize(twips.pixelsX(layout.width), twips.pixelsY(layout.height));
    QStringList skipped;
    QMap<QString, QWidget *> controls = factory.createAll(layout, formWidget, host, &skipped);
    if (!skipped.isEmpty())
        form::logSystemError(QStringLiteral("FormBuilder"), layout.name + QStringLiteral(": controls left out: ")
                                                                + skipped.join(QStringLiteral(", ")));
    return controls;
}

void FormBuilder::destroyControls(QWidget *formWidget)
{
    // Only direct children are taken; their own children go with them through Qt ownership.
    const QList<QWidget *> children = formWidget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
}

} // namespace dialogs
