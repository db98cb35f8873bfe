/*
 * Registers creators that turn a stored control layout into plain Qt widgets or the program's own
 * LineShape and FrameBox. Each creator builds the widget under the given parent and reads its
 * stored properties from the layout's bag. registerWindowControls adds the toolkit's own control
 * types on top of these. The factory then names, places and shows each widget.
 */
#include "ui/dialogs/plaincontrols.h"

#include "ui/button/qxbutton.h"
#include "ui/controls/jcombo.h"
#include "ui/controls/progressbars.h"
#include "ui/controls/xptext.h"
#include "ui/dialogs/framebox.h"
#include "ui/dialogs/lineshape.h"
#include "ui/frame/qxforms.h"
#include "ui/form/controlfactory.h"
#include "ui/form/formhost.h"

#include <QLabel>
#include <QListWidget>

namespace dialogs {

namespace {

// A font is set only when the bag stores one, so otherwise the widget keeps the font it inherits
// from its parent. An empty tooltip leaves the widget's tooltip untouched.
void applyCommon(QWidget *w, const form::ControlLayout &layout)
{
    const form::PropertyBag &bag = layout.properties;
    if (bag.contains(QStringLiteral("Font")))
        w->setFont(bag.readFont(QStringLiteral("Font"), w->font()));
    const QString tip = bag.readString(QStringLiteral("ToolTipText"), QString());
    if (!tip.isEmpty())
        w->setToolTip(tip);
}

} // namespace

void registerPlainControls(form::ControlFactory &factory)
{
    factory.registerType(QStringLiteral("Label"),
                         [](const form::ControlLayout &layout, QWidget *parent, form::FormHost *) {
        auto *label = new QLabel(parent);
        applyCommon(label, layout);
        const form::PropertyBag &bag = layout.properties;
        // Plain text keeps a caption containing markup from being rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setText(bag.readString(QStringLiteral("Caption"), QString()));
        label->setWordWrap(bag.readBool(QStringLiteral("WordWrap"), false));
        const int alignment = bag.readInt(QStringLiteral("Alignment"), 0);
        // Only 1 and 2 are mapped; any other stored value, such as 0 or 5, aligns left. The text
        // always sits at the top.
        const Qt::Alignment horizontal = alignment == 1 ? Qt::AlignRight
            : alignment == 2                            ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
        label->setAlignment(horizontal | Qt::AlignTop);
        return label;
    });
    factory.registerType(QStringLiteral("Frame"),
                         [](const form::ControlLayout &layout, QWidget *parent, form::FormHost *) {
        auto *box = new FrameBox(parent);
        applyCommon(box, layout);
        box->setTitle(layout.properties.readString(QStringLiteral("Caption"), QString()));
        return box;
    });
    factory.registerType(QStringLiteral("ListBox"),
                         [](const form::ControlLayout &layout, QWidget *parent, form::FormHost *) {
        auto *list = new QListWidget(parent);
        applyCommon(list, layout);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setMouseTracking(true);
        // One line of text per item: the rows are never measured one by one, so appending to a
        // list of thousands of lines stays cheap.
        list->setUniformItemSizes(true);
        return list;
    });
    factory.registerType(QStringLiteral("Line"),
                         [](const form::ControlLayout &layout, QWidget *parent, form::FormHost *host) {
        // A line takes no font or tooltip, so it skips applyCommon.
        auto *line = new LineShape(parent);
        const form::PropertyBag &bag = layout.properties;
        // Without a host the default twips scale converts the stored coordinates.
        const form::Twips twips = host ? host->twips() : form::Twips();
        const QPoint from(twips.pixelsX(bag.readInt(QStringLiteral("X1"), 0)),
                          twips.pixelsY(bag.readInt(QStringLiteral("Y1"), 0)));
        const QPoint to(twips.pixelsX(bag.readInt(QStringLiteral("X2"), 0)),
                        twips.pixelsY(bag.readInt(QStringLiteral("Y2"), 0)));
        // Both setters repaint, and setPoints also moves the widget to cover the endpoints.
        line->setBorderColor(bag.readColour(QStringLiteral("BorderColor"), gdi::Black));
        line->setPoints(from, to);
        return line;
    });
}

void registerWindowControls(form::ControlFactory &factory)
{
    // The plain types go in first, so a later toolkit registration under the same name replaces
    // one of them.
    registerPlainControls(factory);
    button::qxbutton::registerType(factory);
    controls::ProgressBars::registerType(factory);
    controls::JCombo::registerType(factory);
    controls::xpText::registerType(factory);
    factory.registerType(QStringLiteral("qxForms"),
                         [](const form::ControlLayout &, QWidget *parent, form::FormHost *host) {
        // Built only from the host and parent; the stored layout is not read here.
        return new frame::qxForms(host, parent);
    });
}

} // namespace dialogs
