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
        form::logSystemError(QStringLiteral("FormBuilder"), QStringLiteral("cannot read %1: %2").arg(path, error));
        return form::FormLayout();
    }
    return *layout;
}

QMap<QString, QWidget *> FormBuilder::build(const form::FormLayout &layout, QWidget *formWidget,
                                            const form::ControlFactory &factory, form::FormHost *host)
{
    const form::Twips twips = host ? host->twips() : form::Twips();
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
    const QList<QWidget *> children = formWidget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
}

} // namespace dialogs
