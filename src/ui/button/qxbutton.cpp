/*
 * Implements the multistyle button as a Qt widget that holds its stored properties, paints into an
 * off-screen canvas and sends its input through a ButtonStateMachine. Mouse, key, focus and
 * shortcut events become calls on the machine, and the machine answers through perform with
 * repaints, signals, capture and focus moves. Redraw builds a FacePaintContext and a ContentInput
 * from the fields and the machine's state, and ButtonPainter and ContentPainter draw into the
 * canvas that paintEvent copies to the screen. BuildShapeRegion derives the widget mask from the
 * style and size, and resizeHandling enforces a minimum size before rebuilding both. In run mode
 * ReadProperties hooks the button and its window through the SubclassEngine, whose messages arrive
 * in zSubclass_Proc until Terminate unhooks them.
 */
#include "ui/button/qxbutton.h"

#include "ui/button/buttonpainter.h"
#include "ui/button/contentpainter.h"
#include "ui/form/controlfactory.h"
#include "ui/form/inputcodes.h"
#include "ui/gdi/colour.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QShortcutEvent>

using button::ButtonAction;
using button::ButtonState;
using button::MouseArgs;

namespace {

// One name serves both as the factory key and as the subclass engine's identity.
const QString kTypeName = QStringLiteral("qxbutton");

// Resolved from the system colours on every call, so defaults follow the current system palette.
gdi::Colour faceColour() { return gdi::TranslateColor(gdi::SysButtonFace); }
gdi::Colour textColour() { return gdi::TranslateColor(gdi::SysButtonText); }

// The host's pointer kinds (MousePointer) as Qt cursors; 0 is the default, 99 the MouseIcon.
Qt::CursorShape cursorShapeOf(int pointer)
{
    // Unlisted values fall to the arrow, including 1, 4 and 99; applyPointer handles 99 only when
    // a MouseIcon exists, so 99 with a null icon ends here as an arrow.
    switch (pointer) {
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5:
    case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

namespace button {

using subclass::SubclassEngine;

// m_in is declared before m_machine, so the inputs the machine holds by reference are constructed
// first; the machine also takes this button as its action sink.
qxbutton::qxbutton(form::FormHost *host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_engine(this, kTypeName)
    , m_machine(m_in, *this)
    , m_BackColor(faceColour())
    , m_ForeColor(textColour())
{
    // paintEvent covers every pixel with the canvas image, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Move events must arrive without a button held, or the machine never learns of hover.
    setMouseTracking(true);
    m_canvas.setBackColor(faceColour());
    // The widget has its initial size here; the factory's later resize reaches resizeHandling,
    // which resizes the canvas again.
    m_canvas.resize(width(), height());
    m_surfaceFont = form::ambientFontOf(m_host, *this);
    m_Font = form::StdFont::create(m_surfaceFont);
    // Connects FontChanged of the new font object so later edits to it repaint the caption.
    watchFont();
    // The engine's reports would otherwise stop a running program with a message box.
    m_engine.setReporter([](const QString &, const QString &, const QString &) {});
}

qxbutton::~qxbutton()
{
    // Terminate returns early when nothing was hooked, so destroying a design-mode button only
    // clears the region.
    Terminate();
}

void qxbutton::registerType(form::ControlFactory &factory)
{
    // Each created button is parented, named after the layout, sized from twips when a host
    // exists, and then loaded.
    factory.registerType(kTypeName, [](const form::ControlLayout &layout, QWidget *parent, form::FormHost *host) {
        auto *b = new qxbutton(host, parent);
        b->setObjectName(layout.objectName());
        // The stored size first, so that the first region and paint fit.
        if (host)
            b->resize(host->twips().pixelsX(layout.width), host->twips().pixelsY(layout.height));
        // Loading after the resize lets resizeHandling inside ReadProperties work on the stored
        // size.
        b->ReadProperties(layout.properties);
        return b;
    });
}

// ---- lifecycle ---------------------------------------------------------------------------

void qxbutton::InitProperties()
{
    m_ShowFocusRect = true;
    m_in.enabled = true;
    QWidget::setEnabled(true);
    m_ButtonStyle = 0;
    // A control with no object name is captioned "qxbutton1".
    m_Caption = objectName().isEmpty() ? QStringLiteral("qxbutton1") : objectName();
    m_surfaceFont.setFamily(QStringLiteral("Tahoma"));
    // The surface font is what the caption is drawn in; the font object shows the same.
    disconnect(m_fontConnection);
    m_Font = form::StdFont::create(m_surfaceFont);
    watchFont();
    m_PictureAlign = 1;
    m_CaptionAlign = 1;
    m_UseMaskColor = false;
    m_MaskColor = 0xE0E0E0;
    // Overwrites BackColor, ForeColor and ShowFocusRect from style 0. Table entry 0 is {0, 0}, so
    // the button gets the face and text colours, and the focus rectangle is on because s == 0.
    ApplyStyleDefaults();
    RefreshAccessKey();
    // Enforces the minimum size, rebuilds the region and repaints with the new properties.
    resizeHandling();
}

const form::StoredProperties &qxbutton::storedProperties()
{
    // Colours are stored as qint64 variants, which ReadProperties reads back with toLongLong.
    auto colour = [](gdi::Colour c) { return QVariant::fromValue<qint64>(c); };
    // Built once on first use. storedDefault looks entries up by their first field, so readers
    // must use "pictureSize" and "UseMaskCOlor" spelled exactly as here.
    static const form::StoredProperties table = {
        {"ButtonStyle", 1, 0},
        {"ShowFocusRect", false, true},
        {"Enabled", true, true},
        {"Font", QVariant(), QVariant()},
        {"BackColor", QVariant(), QVariant()},
        {"Caption", QVariant(), QVariant()},
        {"ForeColor", QVariant(), QVariant()},
        {"CheckBoxMode", false, false},
        {"Value", false, false},
        {"MousePointer", 0, 0},
        {"HandPointer", false, false},
        {"MouseIcon", QImage(), QImage()},
        {"Picture", QImage(), QImage()},
        {"PictureHover", QImage(), QImage()},
        {"PictureAlign", 1, 1},
        {"pictureSize", 0, 0, "PictureSize"},
        {"UseMaskCOlor", false, false, "UseMaskColor"},
        {"MaskColor", colour(0xE0E0E0), colour(0xE0E0E0)},
        {"CaptionAlign", 1, 1},
    };
    return table;
}

void qxbutton::ReadProperties(const form::PropertyBag &bag)
{
    const QFont ambient = form::ambientFontOf(m_host, *this);
    // Looks up the "read when absent" column of the table for a property name.
    auto absent = [](const char *name) { return form::storedDefault(storedProperties(), name); };
    m_ButtonStyle = bag.readInt(QStringLiteral("ButtonStyle"), absent("ButtonStyle").toInt());
    m_ShowFocusRect = bag.readBool(QStringLiteral("ShowFocusRect"), absent("ShowFocusRect").toBool());
    disconnect(m_fontConnection);
    m_Font = form::StdFont::create(bag.readFont(QStringLiteral("Font"), ambient));
    watchFont();
    // The drawing font is taken from the font object just created, so both agree.
    m_surfaceFont = m_Font->toQFont();
    // BackColor and ForeColor fall back to the system colours, not to a style's defaults.
    m_BackColor = bag.readColour(QStringLiteral("BackColor"), faceColour());
    m_in.enabled = bag.readBool(QStringLiteral("Enabled"), absent("Enabled").toBool());
    m_Caption = bag.readString(QStringLiteral("Caption"), QStringLiteral("qxbutton"));
    m_in.value = bag.readBool(QStringLiteral("Value"), absent("Value").toBool());
    m_MousePointer = short(bag.readInt(QStringLiteral("MousePointer"), absent("MousePointer").toInt()));
    m_in.handPointer = bag.readBool(QStringLiteral("HandPointer"), absent("HandPointer").toBool());
    m_MouseIcon = bag.readPicture(QStringLiteral("MouseIcon"));
    m_Picture = bag.readPicture(QStringLiteral("Picture"));
    m_PictureHover = bag.readPicture(QStringLiteral("PictureHover"));
    // The bag key is "PictureSize", but its default comes from the table entry named
    // "pictureSize".
    m_PictureSize = bag.readInt(QStringLiteral("PictureSize"), absent("pictureSize").toInt());
    m_MaskColor = bag.readColour(QStringLiteral("MaskColor"), gdi::Colour(absent("MaskColor").toLongLong()));
    m_UseMaskColor = bag.readBool(QStringLiteral("UseMaskCOlor"), absent("UseMaskCOlor").toBool());
    m_in.checkBoxMode = bag.readBool(QStringLiteral("CheckBoxMode"), absent("CheckBoxMode").toBool());
    m_PictureAlign = bag.readInt(QStringLiteral("PictureAlign"), absent("PictureAlign").toInt());
    m_CaptionAlign = bag.readInt(QStringLiteral("CaptionAlign"), absent("CaptionAlign").toInt());
    m_ForeColor = bag.readColour(QStringLiteral("ForeColor"), textColour());

    // Keeps the widget's own enabled flag in step with the property, so input is blocked when
    // disabled.
    QWidget::setEnabled(m_in.enabled);
    applyPointer();
    RefreshAccessKey();
    // Captured once; Terminate unhooks this same pointer even if the widget is reparented later.
    m_parentWindow = parentWindow();
    resizeHandling();

    // Without a host the button counts as running.
    const bool runMode = m_host ? m_host->userMode() : true;
    // m_running makes a second ReadProperties skip the hooking, so no window is subclassed twice.
    if (!runMode || m_running)
        return;
    // A hand cursor always exists here, so HandPointer stays as read.
    m_machine.setLeaveTracking(true);
    m_running = true;
    m_engine.sc_Subclass(this);
    m_engine.sc_AddMsg(this, SubclassEngine::WM_MOUSEMOVE, SubclassEngine::WHEN_AFTER);
    m_engine.sc_AddMsg(this, SubclassEngine::WM_MOUSELEAVE, SubclassEngine::WHEN_AFTER);
    // The window is hooked only when it differs from the button, which is already hooked above.
    if (m_parentWindow && m_parentWindow != this) {
        m_engine.sc_Subclass(m_parentWindow);
        // No window here is a child window of a multiple-document frame: WM_ACTIVATE it is.
        m_engine.sc_AddMsg(m_parentWindow, SubclassEngine::WM_ACTIVATE, SubclassEngine::WHEN_AFTER);
    }
}

void qxbutton::WriteProperties(form::PropertyBag &bag) const
{
    // The callback writes Font, BackColor, Caption and ForeColor, whose table defaults are empty.
    // Each is compared with a default computed at write time: the ambient font, the face and text
    // colours, or "qxbutton1".
    form::writeStoredProperties(*this, storedProperties(), bag, [&](const char *name) {
        const QLatin1String n(name);
        if (n == QLatin1String("Font"))
            bag.writeProperty(n, m_Font ? m_Font->toQFont() : m_surfaceFont, form::ambientFontOf(m_host, *this));
        else if (n == QLatin1String("BackColor"))
            bag.writeColour(n, m_BackColor, faceColour());
        else if (n == QLatin1String("Caption"))
            bag.writeProperty(n, m_Caption, QStringLiteral("qxbutton1"));
        else if (n == QLatin1String("ForeColor"))
            bag.writeColour(n, m_ForeColor, textColour());
    });
}

void qxbutton::Terminate()
{
    // The region is cleared even when nothing is hooked; isOverSelf then falls back to the widget
    // rectangle.
    m_shapeRegion = gdi::Region();
    if (!m_running)
        return;
    m_running = false;
    // The window is unhooked before the button, and then the engine releases everything it still
    // holds.
    if (m_parentWindow && m_parentWindow != this)
        m_engine.sc_UnSubclass(m_parentWindow);
    m_engine.sc_UnSubclass(this);
    m_engine.sc_ReleaseAll();
}

void qxbutton::About()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("About"),
                    QStringLiteral("QXButton\r\nA Multistyle Button Control"), QMessageBox::Ok, this);
    box.exec();
}

QWidget *qxbutton::parentWindow() const
{
    // A parented button uses its top-level ancestor. An unparented one uses the host's form
    // widget, or nothing without a host.
    if (parentWidget())
        return window();
    return m_host ? m_host->formWidget() : nullptr;
}

// ---- properties --------------------------------------------------------------------------

void qxbutton::notify(const char *storedName)
{
    form::notifyPropertyChanged(m_host, *this, storedName);
}

void qxbutton::ApplyStyleDefaults()
{
    // A zero entry stands for the system colour named beside it, so black cannot be a style
    // default.
    struct Defaults {
        gdi::Colour back; // 0: the button face
        gdi::Colour fore; // 0: the button text
    };
    using gdi::rgb;
    static const Defaults table[16] = {
        {0, 0},
        {0, 0},
        {rgb(236, 235, 231), 0},
        {0, 0},
        {gdi::ShiftColor(rgb(212, 212, 212), 0.06), 0},
        {rgb(0, 109, 170), gdi::White},
        {rgb(213, 214, 225), 0},
        {rgb(173, 209, 255), 0},
        {0, 0},
        {0, 0},
        {rgb(173, 209, 255), 0},
        {0, 0},
        {0, 0},
        {rgb(202, 225, 252), 0},
        {rgb(208, 208, 208), 0},
        {rgb(167, 202, 230), 0},
    };
    const int s = m_ButtonStyle;
    // Out-of-range styles reset only ForeColor and the focus rectangle; BackColor keeps its value.
    if (s < 0 || s > 15) {
        m_ForeColor = textColour();
        m_ShowFocusRect = false;
        return;
    }
    // For example, style 5 gives back rgb(0, 109, 170), fore White and a focus rectangle. Style 4
    // gives the shifted grey, the text colour and no focus rectangle.
    m_BackColor = table[s].back ? table[s].back : faceColour();
    m_ForeColor = table[s].fore ? table[s].fore : textColour();
    m_ShowFocusRect = s == 0 || s == 1 || s == 5 || s == 6 || s == 15;
}

void qxbutton::setButtonStyle(int style)
{
    m_ButtonStyle = style;
    ApplyStyleDefaults();
    // The region must match the new style before the face is drawn.
    BuildShapeRegion();
    Redraw();
    notify("ButtonStyle");
}

void qxbutton::setShowFocusRect(bool on)
{
    // There is no repaint here; the flag reaches the face on the next Redraw.
    m_ShowFocusRect = on;
    notify("ShowFocusRect");
}

void qxbutton::watchFont()
{
    // The connection is kept so that it can be cut before the font object is replaced.
    if (m_Font)
        m_fontConnection = connect(m_Font.data(), &form::StdFont::FontChanged, this, [this] { mFont_FontChanged(); });
}

void qxbutton::setFont(const form::FontRef &font)
{
    disconnect(m_fontConnection);
    // A null font is replaced by a new font object built from the current drawing font.
    m_Font = font ? font : form::StdFont::create(m_surfaceFont);
    watchFont();
    m_surfaceFont = m_Font->toQFont();
    Redraw();
    notify("Font");
    // Runs the change handler as well, so the face is redrawn and Font is notified a second time.
    mFont_FontChanged();
}

void qxbutton::mFont_FontChanged()
{
    if (m_Font)
        m_surfaceFont = m_Font->toQFont();
    Redraw();
    notify("Font");
}

QFont qxbutton::drawingFont() const
{
    return m_surfaceFont;
}

void qxbutton::setBackColor(gdi::Colour c)
{
    m_BackColor = c;
    Redraw();
    notify("BackColor");
}

void qxbutton::setEnabled(bool enabled)
{
    m_in.enabled = enabled;
    QWidget::setEnabled(enabled);
    Redraw();
    notify("Enabled");
}

void qxbutton::setCaption(const QString &caption)
{
    m_Caption = caption;
    RefreshAccessKey();
    Redraw();
    notify("Caption");
}

void qxbutton::setValue(bool value)
{
    // Outside CheckBoxMode the value is not stored, and the call only returns the face to Normal.
    if (m_in.checkBoxMode) {
        m_in.value = value;
        // A true value needs no state change here, because Redraw forces Pressed for checked
        // styles.
        if (!value)
            m_machine.setState(ButtonState::Normal);
        Redraw();
        notify("Value");
    } else {
        m_machine.setState(ButtonState::Normal);
        Redraw();
    }
}

void qxbutton::applyPointer()
{
    if (m_MousePointer == 0)
        unsetCursor();
    else if (m_MousePointer == 99 && !m_MouseIcon.isNull())
        setCursor(QCursor(QPixmap::fromImage(m_MouseIcon)));
    else
        setCursor(cursorShapeOf(m_MousePointer));
}

void qxbutton::setMousePointer(short pointer)
{
    m_MousePointer = pointer;
    applyPointer();
    notify("MousePointer");
}

void qxbutton::setHandPointer(bool on)
{
    m_in.handPointer = on;
    // Turning the hand off restores the MousePointer cursor; turning it on waits for the machine's
    // HandCursor action.
    if (!on)
        applyPointer();
    notify("HandPointer");
}

void qxbutton::setMouseIcon(const QImage &icon)
{
    m_MouseIcon = icon;
    notify("MouseIcon");
    // Pointer 99 shows the icon, and 0 restores the default when the icon is cleared.
    setMousePointer(icon.isNull() ? 0 : 99);
}

void qxbutton::setPicture(const QImage &picture)
{
    m_Picture = picture;
    // A null picture goes through resizeHandling, which repaints; Picture is notified only for a
    // non-null picture.
    if (picture.isNull()) {
        resizeHandling();
    } else {
        Redraw();
        notify("Picture");
    }
}

void qxbutton::setPictureHover(const QImage &picture)
{
    // A hover picture set while Picture is empty also becomes the normal picture.
    if (m_Picture.isNull()) {
        m_Picture = picture;
        notify("Picture");
    }
    m_PictureHover = picture;
    if (picture.isNull()) {
        resizeHandling();
    } else {
        Redraw();
        notify("PictureHover");
    }
}

void qxbutton::setPictureSize(int size)
{
    m_PictureSize = size;
    Redraw();
    notify("PictureSize");
}

void qxbutton::setMaskColor(gdi::Colour c)
{
    m_MaskColor = c;
    Redraw();
    notify("MaskColor");
}

void qxbutton::setUseMaskColor(bool on)
{
    m_UseMaskColor = on;
    // The mask colour affects only the picture, so a button without one needs no repaint.
    if (!m_Picture.isNull())
        Redraw();
    notify("UseMaskColor");
}

void qxbutton::setCheckBoxMode(bool on)
{
    m_in.checkBoxMode = on;
    if (!on)
        m_machine.setState(ButtonState::Normal);
    Redraw();
    // Value is announced too, because leaving CheckBoxMode also resets the shown state.
    notify("Value");
    notify("CheckBoxMode");
}

void qxbutton::setPictureAlign(int align)
{
    m_PictureAlign = align;
    if (!m_Picture.isNull())
        Redraw();
    notify("PictureAlign");
}

void qxbutton::setCaptionAlign(int align)
{
    m_CaptionAlign = align;
    Redraw();
    notify("CaptionAlign");
}

void qxbutton::setForeColor(gdi::Colour c)
{
    m_ForeColor = c;
    // Repaints through resizeHandling, which also enforces the minimum size and rebuilds the
    // region.
    resizeHandling();
    notify("ForeColor");
}

void qxbutton::RefreshAccessKey()
{
    // At most one Alt shortcut is grabbed at a time; the old one is released before the caption is
    // parsed again.
    if (m_shortcutId) {
        releaseShortcut(m_shortcutId);
        m_shortcutId = 0;
    }
    m_accessKey = button::accessKeyOf(m_Caption);
    if (m_accessKey.isNull())
        return;
    // An access key c becomes the sequence Alt+C.
    const QKeySequence seq(QStringLiteral("Alt+") + m_accessKey.toUpper());
    if (!seq.isEmpty())
        m_shortcutId = grabShortcut(seq);
}

// ---- painting ----------------------------------------------------------------------------

void qxbutton::BuildShapeRegion()
{
    const int w = width(), h = height();
    switch (m_ButtonStyle) {
    // Rounded styles use one pixel more than the widget on each axis. For Pill at 80 x 24 this
    // gives roundRect(0, 0, 81, 25, 18, 18).
    case button::BlueGlow:
    case button::SkyGloss:
    case button::Soft:
    case button::Toolbar:
        m_shapeRegion = gdi::Region::roundRect(0, 0, w + 1, h + 1, 3, 3);
        break;
    case button::Silver:
    case button::Glossy:
        m_shapeRegion = gdi::Region::roundRect(0, 0, w + 1, h + 1, 4, 4);
        break;
    case button::Pill:
        m_shapeRegion = gdi::Region::roundRect(0, 0, w + 1, h + 1, 18, 18);
        break;
    default:
        m_shapeRegion = gdi::Region::rect(0, 0, w, h);
        break;
    }
    // The region is kept in m_shapeRegion as well as set as the mask, and isOverSelf tests against
    // it.
    setMask(m_shapeRegion.toQRegion());
}

void qxbutton::Redraw()
{
    if (m_canvas.width() != width() || m_canvas.height() != height())
        m_canvas.resize(width(), height());
    // Painting at the screen's pixel ratio keeps the canvas sharp; paintEvent compares against
    // this value.
    m_canvas.setDevicePixelRatio(devicePixelRatioF());
    m_canvas.clear();
    const int w = width(), h = height();

    const int style = m_ButtonStyle;
    // Checked buttons of the other styles are drawn pressed. Classic, Silver and Highlight keep
    // the machine's state and receive the value through the context.
    if (m_in.checkBoxMode && m_in.value && style != button::Classic && style != button::Silver
        && style != button::Highlight)
        m_machine.setState(ButtonState::Pressed);

    button::FacePaintContext ctx;
    ctx.w = w;
    ctx.h = h;
    ctx.style = style;
    ctx.state = m_machine.state();
    ctx.backColor = m_BackColor;
    ctx.ambientBackColor = m_host ? m_host->ambientBackColor() : gdi::SysButtonFace;
    ctx.enabled = m_in.enabled;
    ctx.checkBoxMode = m_in.checkBoxMode;
    ctx.value = m_in.value;
    ctx.mouseOver = m_machine.mouseOver();
    ctx.mouseDown = m_machine.mouseDown();
    ctx.hasFocus = m_machine.hasFocus();
    ctx.parentActive = m_machine.parentActive();
    ctx.displayAsDefault = m_machine.displayAsDefault();
    ctx.userMode = m_host ? m_host->userMode() : true;
    ctx.showFocusRect = m_ShowFocusRect;
    ctx.captionFocusRect = m_captionFocusRect;

    // The painter may rebuild the region through this callback while drawing the face.
    button::ButtonPainter painter(m_canvas, ctx, [this] { BuildShapeRegion(); });
    painter.paintFace();
    if (painter.foreColorOverride)
        m_ForeColor = *painter.foreColorOverride;

    button::ContentInput content;
    content.w = w;
    content.h = h;
    content.style = style;
    content.state = m_machine.state();
    content.enabled = m_in.enabled;
    content.checkBoxMode = m_in.checkBoxMode;
    content.value = m_in.value;
    content.picture = m_Picture;
    content.pictureHover = m_PictureHover;
    content.pictureSize = m_PictureSize;
    content.pictureAlign = m_PictureAlign;
    content.captionAlign = m_CaptionAlign;
    content.useMaskColor = m_UseMaskColor;
    content.maskColor = m_MaskColor;
    content.foreColor = m_ForeColor;
    content.caption = m_Caption;
    content.font = drawingFont();
    // ContentPainter writes the picture box size into m_pictureBox. The caption focus rectangle is
    // kept only when the painter reports it as updated.
    const button::CaptionLayout l = button::ContentPainter(m_canvas, m_pictureBox).paint(content);
    if (l.focusRectUpdated)
        m_captionFocusRect = {l.focusLeft, l.focusTop, l.focusRight, l.focusBottom};
    // Only schedules paintEvent; the canvas is already complete.
    update();
}

void qxbutton::paintEvent(QPaintEvent *)
{
    // A move to a screen with another pixel ratio repaints at the new ratio before showing.
    if (m_canvas.devicePixelRatio() != devicePixelRatioF()) // shown on another screen
        Redraw();
    QPainter p(this);
    p.drawImage(QPoint(0, 0), m_canvas.surface());
}

void qxbutton::resizeHandling()
{
    const form::Twips twips = form::twipsOf(m_host);
    int w = width(), h = height();
    // Each side is kept at 220 twips or more. At 15 twips per pixel, a 10-pixel height is 150
    // twips, so it is raised to pixelsY(220).
    if (twips.toTwipsY(h) < 220)
        h = twips.pixelsY(220);
    if (twips.toTwipsX(w) < 220)
        w = twips.pixelsX(220);
    if (w != width() || h != height()) {
        // The resize event of the new size does the rest.
        resize(w, h);
        // A visible widget has already handled the resize event synchronously, so this call stops
        // here. A hidden one only marks the resize as pending, so the work continues below.
        if (!testAttribute(Qt::WA_PendingResizeEvent))
            return;
    }
    m_canvas.resize(width(), height());
    BuildShapeRegion();
    Redraw();
}

void qxbutton::resizeEvent(QResizeEvent *)
{
    resizeHandling();
}

// ---- input -------------------------------------------------------------------------------

void qxbutton::perform(const ButtonAction &a)
{
    switch (a.kind) {
    case ButtonAction::Repaint: Redraw(); break;
    case ButtonAction::Click:
        // The press is over when a click is raised; a handler that opens a modal window must
        // find the pointer free, or the new window never sees the mouse.
        releaseCapture();
        emit Click();
        break;
    case ButtonAction::DblClick: emit DblClick(); break;
    case ButtonAction::MouseEnter: emit MouseEnter(); break;
    case ButtonAction::MouseLeave: emit MouseLeave(); break;
    case ButtonAction::MouseMove:
        emit MouseMove(short(a.mouse.button), short(a.mouse.shift), toContainerX(a.mouse.x), toContainerY(a.mouse.y));
        break;
    case ButtonAction::MouseUp:
        emit MouseUp(short(a.mouse.button), short(a.mouse.shift), toContainerX(a.mouse.x), toContainerY(a.mouse.y));
        break;
    case ButtonAction::MouseDown:
        emit MouseDown(short(a.mouse.button), short(a.mouse.shift), toContainerX(a.mouse.x), toContainerY(a.mouse.y));
        break;
    case ButtonAction::KeyDown: emit KeyDown(short(a.keyCode), short(a.shift)); break;
    case ButtonAction::KeyUp: emit KeyUp(short(a.keyCode), short(a.shift)); break;
    case ButtonAction::TrackLeave:
        // Leave notifications always arrive here; nothing to ask for.
        break;
    case ButtonAction::HandCursor: setCursor(Qt::PointingHandCursor); break;
    case ButtonAction::CaptureMouse:
        // Platforms without pointer grabs (offscreen) only warn; nothing to take there.
        if (!isVisible())
            break;
        m_capturing = true;
        if (QWidget::mouseGrabber() != this && QGuiApplication::platformName() != QLatin1String("offscreen")) {
            // Another widget's grab is released first; Qt allows only one grabber.
            if (QWidget *old = QWidget::mouseGrabber())
                old->releaseMouse();
            grabMouse();
        }
        break;
    case ButtonAction::FocusPrevious: focusPreviousChild(); break;
    case ButtonAction::FocusNext: focusNextChild(); break;
    case ButtonAction::ProcessEvents: QCoreApplication::processEvents(); break;
    case ButtonAction::ValueToggled: break;
    }
}

float qxbutton::toContainerX(double px) const
{
    // With a host the coordinates become twips; without one they stay in pixels.
    return m_host ? float(m_host->twips().toTwipsX(px)) : float(px);
}

float qxbutton::toContainerY(double py) const
{
    return m_host ? float(m_host->twips().toTwipsY(py)) : float(py);
}

MouseArgs qxbutton::mouseArgs(const QMouseEvent *e, bool held) const
{
    MouseArgs m;
    // Moves report every held button; press and release report only the button that changed.
    m.button = held ? form::mouseButtonCode(e->buttons()) : form::mouseButtonCode(e->button());
    m.shift = form::shiftCode(e->modifiers());
    m.x = e->position().x();
    m.y = e->position().y();
    return m;
}

void qxbutton::releaseCapture()
{
    m_capturing = false;
    // An explicit grab outlives the button release here, unlike the platform's capture.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

bool qxbutton::isOverSelf(QPoint p) const
{
    // The window under the pointer is this one when the pointer is inside its region.
    return m_shapeRegion.isEmpty() ? rect().contains(p) : m_shapeRegion.contains(p.x(), p.y());
}

void qxbutton::mousePressEvent(QMouseEvent *e)
{
    m_machine.mouseDown(mouseArgs(e, false));
}

void qxbutton::mouseMoveEvent(QMouseEvent *e)
{
    // The machine learns whether the pointer is inside the shaped region, not merely inside the
    // widget rectangle.
    m_machine.mouseMove(mouseArgs(e, true), isOverSelf(e->position().toPoint()));
}

void qxbutton::mouseReleaseEvent(QMouseEvent *e)
{
    const bool left = e->button() == Qt::LeftButton;
    m_machine.mouseUp(mouseArgs(e, false), width(), height());
    // The capture survives a left release while Space is still down, because a keyboard press is
    // in progress; the Space key-up releases it.
    if (left && !m_machine.spaceDown())
        releaseCapture();
}

void qxbutton::mouseDoubleClickEvent(QMouseEvent *)
{
    m_machine.dblClick();
}

void qxbutton::keyPressEvent(QKeyEvent *e)
{
    const int vk = form::keyCode(e);
    // Keys with no code go straight to the base class and never reach the machine.
    if (vk == 0) {
        QWidget::keyPressEvent(e);
        return;
    }
    m_machine.keyDown(vk, form::shiftCode(e->modifiers()));
    // Keys the button does not act on go on to its window, as with a push button: Esc then
    // reaches a dialog whose button has the focus.
    switch (vk) {
    case button::ButtonStateMachine::KeyEnter:
    case button::ButtonStateMachine::KeySpace:
    case button::ButtonStateMachine::KeyArrowLeft:
    case button::ButtonStateMachine::KeyArrowUp:
    case button::ButtonStateMachine::KeyArrowRight:
    case button::ButtonStateMachine::KeyArrowDown:
        e->accept();
        break;
    default:
        e->ignore();
        break;
    }
}

void qxbutton::keyReleaseEvent(QKeyEvent *e)
{
    // Auto-repeat releases are dropped, so a held key gives one KeyUp.
    if (e->isAutoRepeat())
        return;
    const int vk = form::keyCode(e);
    m_machine.keyUp(vk, form::shiftCode(e->modifiers()));
    // Only Space is consumed on release; other keys go on to the parent.
    if (vk == button::ButtonStateMachine::KeySpace)
        releaseCapture();
    else
        e->ignore();
}

void qxbutton::focusInEvent(QFocusEvent *)
{
    m_machine.focusIn();
}

void qxbutton::focusOutEvent(QFocusEvent *)
{
    // The capture is dropped before the machine handles the focus loss.
    releaseCapture();
    m_machine.focusOut();
}

void qxbutton::changeEvent(QEvent *e)
{
    // The widget itself enabled or disabled from outside; a disabled container leaves the
    // property (and the stored value) as it is.
    if (e->type() == QEvent::EnabledChange && testAttribute(Qt::WA_ForceDisabled) == m_in.enabled) {
        m_in.enabled = !m_in.enabled;
        Redraw();
    }
    QWidget::changeEvent(e);
}

bool qxbutton::event(QEvent *e)
{
    if (e->type() == QEvent::Shortcut) {
        auto *se = static_cast<QShortcutEvent *>(e);
        // Only the Alt shortcut this button grabbed is handled; other shortcuts go to the base
        // class.
        if (se->shortcutId() == m_shortcutId && !m_accessKey.isNull()) {
            AccessKeyPress(m_accessKey.unicode());
            return true;
        }
    }
    return QWidget::event(e);
}

void qxbutton::AccessKeyPress(int keyAscii)
{
    m_machine.accessKeyPress(keyAscii);
}

void qxbutton::AmbientChanged(const QString &name)
{
    // The machine receives the stored default-button flag along with the ambient property's name.
    m_machine.ambientChanged(name, m_ambientDisplayAsDefault);
}

void qxbutton::setAmbientDisplayAsDefault(bool on)
{
    m_ambientDisplayAsDefault = on;
    AmbientChanged(QStringLiteral("DisplayAsDefault"));
}

void qxbutton::zSubclass_Proc(bool, bool &, qint32 &, QWidget *lng_hWnd, quint32 uMsg, qint32 wParam, qint32 lParam,
                              qint32 &)
{
    switch (uMsg) {
    case SubclassEngine::WM_MOUSEMOVE:
        // lParam carries x in its low word and y in its high word. Moves and leaves count only for
        // the button; activation comes from any hooked window.
        if (lng_hWnd == this)
            m_machine.hookMouseMove(isOverSelf(QPoint(SubclassEngine::loWord(lParam), SubclassEngine::hiWord(lParam))));
        break;
    case SubclassEngine::WM_MOUSELEAVE:
        if (lng_hWnd == this)
            m_machine.hookMouseLeave();
        break;
    case SubclassEngine::WM_ACTIVATE:
    case SubclassEngine::WM_NCACTIVATE:
        m_machine.parentActivation(wParam != 0);
        break;
    default:
        break;
    }
}

} // namespace button
