/*
 * Draws a skinned title bar over a hosted form and turns its mouse, keys and subclassed window
 * messages into window actions, besides loading and saving its stored properties. Drawing has two
 * stages: DrawTitleBarInitial paints the size- and theme-dependent parts onto m_canvas and keeps a
 * copy in m_picture, then clearSurface copies that back and DrawTitleBar adds caption, buttons,
 * back colour and shadow before paintEvent shows the canvas. Caption-button hover and press go
 * through CaptionButtonStates, sizing and title-bar moves through FrameSizer, and the normal or
 * maximised state with its restore bounds through FrameWindowState. ReadProperties or
 * InitProperties must run first, since only they set m_loaded, which resizeEvent and
 * setWindowState wait for.
 */
#include "ui/frame/qxforms.h"

#include "ui/form/inputcodes.h"
#include "ui/form/systemlog.h"

#include "ui/form/hostedcontrol.h"
#include "ui/gdi/rounding.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

namespace frame {

using gdi::Colour;
using E = subclass::SubclassEngine;

namespace {

// keyHandling takes this key and shift pair; the Alt+F4 shortcut, keyPressEvent and a system close
// request all pass it.
constexpr int kKeyF4 = 115;
constexpr int kShiftAlt = 4;

short vbButton(Qt::MouseButtons b)
{
    return static_cast<short>(form::mouseButtonCode(b));
}

short vbShift(Qt::KeyboardModifiers m)
{
    return static_cast<short>(form::shiftCode(m));
}

// The pointer shown over a hot caption button: the frame's own image, hot spot at the fingertip.
QCursor buttonCursor()
{
    static const QPixmap pixmap(QStringLiteral(":/frame/captioncursor.png"));
    // The pixmap is loaded once. When the resource is missing, the pointing-hand cursor is used
    // instead.
    return pixmap.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(pixmap, 6, 1);
}

} // namespace

// Without an explicit parent, the frame becomes a child of the host's form widget.
qxForms::qxForms(form::FormHost *host, QWidget *parent)
    : QWidget(parent ? parent : (host ? host->formWidget() : nullptr)),
      m_host(host),
      m_sc(this, QStringLiteral("qxForms")),
      m_language(QLocale::languageToString(QLocale::system().language())),
      m_form(host ? host->formWidget() : nullptr)
{
    // The default name is set only when the parent gave none.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("qxForms1"));
    // Subclassing errors are logged and also shown through the error log's box function, as a
    // warning (false) with a title of type.routine.
    m_sc.setReporter([this](const QString &type, const QString &routine, const QString &message) {
        form::logSystemError(type + QLatin1Char('.') + routine, message);
        m_errorLog.boxFunction()(QLatin1String("Error in ") + type + QLatin1Char('.') + routine,
                                 message + QLatin1Char('.'), false);
    });
    // The sizer reads the frame's state at each use. It is resizable only when BorderStyle is 1,
    // and its title-bar height is m_state.H. Moves over the grips come back through
    // controlMouseMove as if they were over the frame.
    m_sizer = new FrameSizer(
        this,
        [this] {
            return FrameSizer::FrameState{m_window.isMaximised(), m_BorderStyle == 1, m_state.H, size()};
        },
        [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint p, QPoint global) {
            controlMouseMove(buttons, mods, p.x(), p.y(), global);
        });
    m_state.font = font();
    SetThemeColor();
}

qxForms::~qxForms()
{
    // Subclassing is released before the widget goes away.
    Terminate();
}

QWidget *qxForms::form() const
{
    return m_form;
}

bool qxForms::runMode() const
{
    // Without a host the frame is never in run mode, so every run-time branch is skipped.
    return m_host && m_host->userMode();
}

void qxForms::setSystemTheme(bool appThemed, const QString &colourSchemeName)
{
    m_appThemed = appThemed;
    m_schemeName = colourSchemeName;
}

void qxForms::setMessageBox(ErrorLog::BoxFunction box)
{
    m_errorLog.setBoxFunction(std::move(box));
}

void qxForms::changed(const char *storedName)
{
    form::notifyPropertyChanged(m_host, *this, storedName);
}

void qxForms::borderChanged(const char *storedName)
{
    // Notify first, then rebuild the buttons and menu, then redraw.
    changed(storedName);
    BorderStyleSetup();
    Refresh(false);
}

// ---------------------------------------------------------------- loading and termination

void qxForms::ReadProperties(const form::PropertyBag &bag)
{
    // These defaults match the first column of storedProperties; ThemeColor defaults to 6 here but
    // is set to 0 for a new frame.
    m_window.setState(bag.readInt(QStringLiteral("WindowState"), 0));
    m_ColorFrom = bag.readColour(QStringLiteral("ColorFrom"), 0x404080);
    m_ColorTo = bag.readColour(QStringLiteral("ColorTo"), 0xC0E0FF);
    m_ThemeColor = bag.readInt(QStringLiteral("ThemeColor"), 6);
    m_BackColorStyle = bag.readInt(QStringLiteral("BackColorStyle"), 0);
    m_BorderStyle = bag.readInt(QStringLiteral("BorderStyle"), 1);
    m_CloseButton = bag.readBool(QStringLiteral("CloseButton"), true);
    m_MaxButton = bag.readBool(QStringLiteral("MaxButton"), true);
    m_MinButton = bag.readBool(QStringLiteral("MinButton"), true);
    m_CustomBackColor = bag.readColour(QStringLiteral("CustomBackColor"), gdi::SysButtonFace);
    m_Style = bag.readInt(QStringLiteral("Style"), 0);
    m_IconSize = short(bag.readInt(QStringLiteral("IconSize"), 16));
    m_ChangeAllBackgrounds = bag.readBool(QStringLiteral("ChangeAllBackgrounds"), false);
    m_TitleBarShadow = bag.readBool(QStringLiteral("TitleBarShadow"), true);

    m_menu.setLanguage(m_language);
    SetThemeColor();
    // Without a Max button, a stored maximised state is dropped.
    if (!m_MaxButton)
        m_window.setState(StateNormal);
    if (m_host) {
        m_caption = m_host->caption();
        // The host window starts normal. A stored minimised state is passed on further down, once
        // the frame is set up.
        m_host->setWindowState(StateNormal);
    }
    // Run-time state begins here, and a press left from before is forgotten.
    m_running = true;
    m_buttons.cancelPress();
    // The relayout keeps the controls clear of the real title bar, so the height is known first.
    if (m_host)
        m_font = m_host->ambientFont();
    // The title font is the host's ambient font, made bold; the caption height depends on it.
    m_font.setBold(true);
    TitleBarHeightSetup();
    relayoutToTitleBar();
    // The back colour is chosen after SetThemeColor, because style 1 uses the light theme colour.
    m_backColor = backgroundFor();
    m_canvas.setBackColor(gdi::TranslateColor(m_backColor));
    coverForm();
    // The restore bounds are taken after the relayout, which may have changed the host's height.
    if (m_host)
        m_window.setRestoreBounds(m_host->bounds());
    // From here on resizeEvent and setWindowState act.
    m_loaded = true;
    BorderStyleSetup();
    if (m_window.state() == StateMinimised && m_host)
        m_host->setWindowState(StateMinimised);

    if (runMode()) {
        // Leave tracking always exists here, so the frame always takes the window over.
        if (m_sc.sc_Subclass(this, 0, 1, nullptr, true)) {
            // The frame's own moves and leaves are seen after their normal handling and only keep
            // m_inside and the redraw.
            m_sc.sc_AddMsg(this, E::WM_MOUSEMOVE, E::WHEN_AFTER);
            m_sc.sc_AddMsg(this, E::WM_MOUSELEAVE, E::WHEN_AFTER);
        }
        if (form() && m_sc.sc_Subclass(form(), 0, 1, nullptr, true)) {
            // All of these form messages are seen after the form has handled them.
            for (quint32 m : {E::WM_SETCURSOR, E::WM_SYSCOMMAND, E::WM_MOVE, E::WM_ACTIVATE, E::WM_SYSCOLORCHANGE,
                              E::WM_SIZE, E::WM_SETTEXT})
                m_sc.sc_AddMsg(form(), qint32(m), E::WHEN_AFTER);
            // Without a Close button the window system's close request (Alt+F4) is kept from the form.
            m_sc.sc_AddMsg(form(), qint32(E::WM_SYSCOMMAND), E::WHEN_BEFORE);
        }
        if (m_host) {
            // The host's moveable flag decides whether title-bar drags move the form. The host's
            // own border style is then set to 0.
            m_moveable = m_host->moveable();
            m_host->setBorderStyle(0);
        }
        // Keyboard shortcuts and window hints exist only at run time.
        installWindowKeys();
        applyWindowHints();
    }
    // Mouse tracking lets hover reach mouseMoveEvent with no button down.
    setMouseTracking(true);
}

void qxForms::InitProperties()
{
    // A new frame takes the second column of storedProperties and puts the host's flags into a
    // known state.
    m_window.setState(StateNormal);
    m_ColorFrom = 0x404080;
    m_ColorTo = 0xC0E0FF;
    m_ThemeColor = 0;
    m_BackColorStyle = 0;
    m_BorderStyle = 1;
    m_CloseButton = m_MaxButton = m_MinButton = true;
    m_CustomBackColor = gdi::SysButtonFace;
    m_Style = 0;
    m_IconSize = 16;
    m_ChangeAllBackgrounds = false;
    m_TitleBarShadow = true;

    SetThemeColor();
    if (m_host) {
        m_caption = m_host->caption();
        m_moveable = m_host->moveable();
    }
    m_menu.setLanguage(m_language);
    m_backColor = gdi::SysButtonFace;
    m_canvas.setBackColor(gdi::TranslateColor(m_backColor));
    if (m_host)
        m_font = m_host->ambientFont();
    m_font.setBold(true);
    if (m_host) {
        m_host->setBorderStyle(0);
        m_host->setShowInTaskbar(true);
        m_host->setMaxButtonBox(true);
        m_host->setMinButtonBox(true);
        // Window state 0 is the same as StateNormal.
        m_host->setWindowState(0);
    }
    TitleBarHeightSetup();
    coverForm();
    if (m_host)
        m_window.setRestoreBounds(m_host->bounds());
    m_loaded = true;
    BorderStyleSetup();
    setMouseTracking(true);
}

const form::StoredProperties &qxForms::storedProperties()
{
    // Colours are stored as qint64 variants.
    auto colour = [](gdi::Colour c) { return QVariant::fromValue<qint64>(c); };
    // Each name has two values. The first matches ReadProperties' default and the second
    // InitProperties'; only ThemeColor differs, with 6 and 0.
    static const form::StoredProperties table = {
        {"WindowState", StateNormal, StateNormal},
        {"ColorFrom", colour(0x404080), colour(0x404080)},
        {"ColorTo", colour(0xC0E0FF), colour(0xC0E0FF)},
        {"ThemeColor", 6, 0},
        {"BackColorStyle", 0, 0},
        {"BorderStyle", 1, 1},
        {"CloseButton", true, true},
        {"MaxButton", true, true},
        {"MinButton", true, true},
        {"CustomBackColor", colour(gdi::SysButtonFace), colour(gdi::SysButtonFace)},
        {"Style", CylinderBar, CylinderBar},
        {"IconSize", 16, 16},
        {"ChangeAllBackgrounds", false, false},
        {"TitleBarShadow", true, true},
    };
    return table;
}

void qxForms::WriteProperties(form::PropertyBag &bag) const
{
    form::writeStoredProperties(*this, storedProperties(), bag);
}

void qxForms::Terminate()
{
    // Clearing m_running stops the keyboard menu and the WM_ACTIVATE handling. Clearing m_form
    // makes later form() calls see no form.
    m_running = false;
    m_sc.sc_ReleaseAll();
    m_form = nullptr;
}

// ---------------------------------------------------------------- properties

void qxForms::setWindowState(int state)
{
    m_window.setState(state);
    changed("WindowState");
    // Before loading, or at design time, only the stored value changes. Otherwise
    // qxWindowState(true) puts it in force on the host.
    if (runMode() && m_loaded) {
        qxWindowState(true);
        BorderStyleSetup();
    }
}

void qxForms::setColorFrom(Colour c)
{
    m_ColorFrom = c;
    changed("ColorFrom");
    // Theme 5 takes its colours from ColorFrom and ColorTo, so the drawn colour follows the new
    // value directly.
    if (m_ThemeColor == 5)
        m_dark = gdi::TranslateColor(c);
    Refresh(false);
}

void qxForms::setColorTo(Colour c)
{
    m_ColorTo = c;
    changed("ColorTo");
    if (m_ThemeColor == 5)
        m_light = gdi::TranslateColor(c);
    Refresh(false);
}

void qxForms::setThemeColor(int theme)
{
    // Choosing the same theme again gives no notice and no redraw.
    if (theme == m_ThemeColor)
        return;
    m_ThemeColor = theme;
    changed("ThemeColor");
    SetThemeColor();
    Refresh(false);
}

void qxForms::setBackColorStyle(int style)
{
    m_BackColorStyle = style;
    changed("BackColorStyle");
    Refresh(false);
}

void qxForms::setBorderStyle(int style)
{
    m_BorderStyle = style;
    borderChanged("BorderStyle");
}

void qxForms::setCloseButton(bool shown)
{
    m_CloseButton = shown;
    borderChanged("CloseButton");
}

void qxForms::setMaxButton(bool shown)
{
    m_MaxButton = shown;
    borderChanged("MaxButton");
}

void qxForms::setMinButton(bool shown)
{
    m_MinButton = shown;
    borderChanged("MinButton");
}

void qxForms::setCustomBackColor(Colour c)
{
    m_CustomBackColor = c;
    changed("CustomBackColor");
    // The custom colour only shows with BackColorStyle 2 (see backgroundFor), so other styles skip
    // the redraw.
    if (m_BackColorStyle == 2)
        Refresh(false);
}

void qxForms::setStyle(int style)
{
    if (style == m_Style)
        return;
    // The old style is kept so that relayoutForStyle can tell whether style 1 was entered or left.
    const int old = m_Style;
    m_Style = style;
    changed("Style");
    // The bar height depends on the style, so it is worked out again before the redraw and the
    // shift.
    TitleBarHeightSetup();
    Refresh(false);
    relayoutForStyle(old, style);
}

void qxForms::setIconSize(short size)
{
    if (size == m_IconSize)
        return;
    m_IconSize = size;
    changed("IconSize");
    TitleBarHeightSetup();
    // A new icon size changes the caption height, so the children are moved clear of the new bar.
    relayoutToTitleBar();
    Refresh(false);
}

void qxForms::setChangeAllBackgrounds(bool on)
{
    m_ChangeAllBackgrounds = on;
    changed("ChangeAllBackgrounds");
    Refresh(false);
}

void qxForms::setTitleBarShadow(bool on)
{
    m_TitleBarShadow = on;
    changed("TitleBarShadow");
    Refresh(false);
}

// ---------------------------------------------------------------- themes and background

void qxForms::SetDefaultThemeColor(int theme)
{
    // Themes 0 to 4 are fixed pairs and 5 comes from ColorFrom and ColorTo. Any other value keeps
    // the pair set before.
    switch (theme) {
    case 0: m_themeDark = gdi::rgb(19, 97, 156); m_themeLight = gdi::rgb(221, 236, 254); break;
    case 1: m_themeDark = gdi::rgb(95, 95, 111); m_themeLight = gdi::rgb(244, 244, 251); break;
    case 2: m_themeDark = gdi::rgb(63, 93, 56); m_themeLight = gdi::rgb(247, 249, 225); break;
    case 3: m_themeDark = gdi::rgb(98, 107, 72); m_themeLight = gdi::rgb(248, 248, 242); break;
    case 4: m_themeDark = gdi::rgb(117, 91, 30); m_themeLight = gdi::rgb(255, 239, 165); break;
    case 5:
        m_themeDark = gdi::TranslateColor(m_ColorFrom);
        m_themeLight = gdi::TranslateColor(m_ColorTo);
        break;
    default: break;
    }
}

void qxForms::GetGradientColor()
{
    // An unthemed application counts as "Classic" and gets theme 0. A scheme name other than the
    // three listed keeps the pair set before.
    m_systemThemeName = m_appThemed ? m_schemeName : QStringLiteral("Classic");
    if (!m_appThemed) {
        SetDefaultThemeColor(0);
        return;
    }
    if (m_systemThemeName == QLatin1String("NormalColor"))
        SetDefaultThemeColor(0);
    else if (m_systemThemeName == QLatin1String("Metallic"))
        SetDefaultThemeColor(1);
    else if (m_systemThemeName == QLatin1String("HomeStead"))
        SetDefaultThemeColor(2);
}

void qxForms::SetThemeColor()
{
    // Theme 6 follows the system colour scheme.
    if (m_ThemeColor == 6)
        GetGradientColor();
    else
        SetDefaultThemeColor(m_ThemeColor);
    // At design time, or while the window is active, the full colours are used. An inactive window
    // at run time gets both colours blended towards white with weight 190.
    if (!runMode() || m_active) {
        m_dark = m_themeDark;
        m_light = m_themeLight;
    } else {
        m_dark = gdi::blend(m_themeDark, gdi::White, 190);
        m_light = gdi::blend(m_themeLight, gdi::White, 190);
    }
}

Colour qxForms::backgroundFor() const
{
    // Style 1 gives the light theme colour, 2 the custom colour, and any other value the button
    // face.
    switch (m_BackColorStyle) {
    case 1: return m_light;
    case 2: return m_CustomBackColor;
    default: return gdi::SysButtonFace;
    }
}

void qxForms::propagateBackground(Colour colour)
{
    if (!m_ChangeAllBackgrounds || !m_host)
        return;
    for (const form::HostedControl &c : m_host->controls()) {
        QWidget *w = c.widget();
        // The frame itself, both grips (found by widget and by name), controls with no back colour
        // and controls using the window colour are all left alone.
        if (!w || w == this || m_sizer->isGrip(w) || FrameSizer::isGripName(c.name()))
            continue;
        const std::optional<Colour> back = c.backColor();
        if (!back || *back == gdi::SysWindow)
            continue;
        c.setBackColor(colour);
    }
}

// ---------------------------------------------------------------- drawing

void qxForms::TitleBarHeightSetup()
{
    // C must come first, because H is derived from it and the style.
    m_state.C = TitleBarPainter::captionHeight(m_font, m_IconSize);
    m_state.H = TitleBarPainter::titleBarHeight(m_state.C, m_Style);
}

void qxForms::placeCaptionButtons()
{
    int placed = 0;
    // Shown buttons take consecutive slots in array order (close, max, min), so a hidden button
    // leaves no gap. A hidden button keeps its old left.
    for (CaptionButton &b : m_state.buttons) {
        if (!b.shown)
            continue;
        b.left = TitleBarPainter::buttonLeft(width(), placed++);
        // Every shown button is a fixed 18×18.
        b.width = b.height = 18;
    }
}

void qxForms::CaptionBtnSetup()
{
    placeCaptionButtons();
    m_menu.applyCaptions(m_MinButton, m_MaxButton);
    // The tooltips are the list captions cut to 3 and 2 characters.
    m_state.buttons[2].toolTip = m_menu.listCaption(SystemMenu::Minimise).left(3);
    m_state.buttons[0].toolTip = m_menu.listCaption(SystemMenu::Close).left(2);
}

void qxForms::BorderStyleSetup()
{
    // At design time the host keeps no border of its own and stays in the taskbar.
    if (!runMode() && m_host) {
        m_host->setBorderStyle(0);
        m_host->setShowInTaskbar(true);
    }
    // While maximised, Restore is enabled only when there is a Max button.
    if (m_window.isMaximised())
        m_menu.entry(SystemMenu::Restore).enabled = m_MaxButton;
    m_menu.entry(SystemMenu::Close).enabled = m_CloseButton;
    m_state.buttons[0].shown = m_CloseButton;
    m_state.buttons[1].shown = m_MaxButton;
    m_state.buttons[2].shown = m_MinButton;
    CaptionBtnSetup();
    // The button set may have changed, so the first stage of drawing is redone. At run time the
    // surface is redrawn at once.
    DrawTitleBarInitial();
    if (runMode()) {
        clearSurface();
        DrawTitleBar();
        // Window hints are set only once ReadProperties has started running.
        if (m_running)
            applyWindowHints();
    }
}

void qxForms::applyWindowHints()
{
    QWidget *f = form();
    if (!f || !f->isWindow())
        return;
    // BorderStyle 0 with no Max button fixes the form at its current size. Every other case lifts
    // the size limits.
    if (m_BorderStyle == 0 && !m_MaxButton) {
        f->setFixedSize(f->size());
    } else {
        f->setMinimumSize(0, 0);
        f->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    const bool maximisable = m_MaxButton;
    // The flag is changed only when it differs, so a shown window is not hidden and shown again
    // for nothing.
    if (f->windowFlags().testFlag(Qt::WindowMaximizeButtonHint) != maximisable) {
        const bool visible = f->isVisible();
        f->setWindowFlag(Qt::WindowMaximizeButtonHint, maximisable);
        if (visible)
            f->show(); // changing window flags hides a shown window
    }
}

void qxForms::installWindowKeys()
{
    QWidget *f = form();
    // m_windowKeys makes sure the shortcuts are installed only once for each frame.
    if (!f || m_windowKeys)
        return;
    m_windowKeys = true;
    auto *close = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), f);
    close->setContext(Qt::WindowShortcut);
    // Alt+F4 goes through keyHandling, which closes only when there is a Close button.
    connect(close, &QShortcut::activated, this, [this] { keyHandling(kKeyF4, kShiftAlt); });
    auto *menu = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), f);
    menu->setContext(Qt::WindowShortcut);
    connect(menu, &QShortcut::activated, this, &qxForms::showSystemMenuFromKeyboard);
}

void qxForms::showSystemMenuFromKeyboard()
{
    // The menu key does nothing after Terminate or before ReadProperties.
    if (!m_running)
        return;
    // Where a click on the title-bar icon opens it.
    const int chosen = popupMenu(mapToGlobal(QPoint(3, m_state.H)));
    // A negative result means nothing was chosen.
    if (chosen >= 0)
        mnuSyst_Click(chosen);
}

void qxForms::DrawTitleBarInitial()
{
    // The canvas follows the frame's size and the screen's pixel ratio.
    if (m_canvas.width() != width() || m_canvas.height() != height())
        m_canvas.resize(width(), height());
    m_canvas.setDevicePixelRatio(devicePixelRatioF());
    m_state.SW = width();
    m_state.SH = height();
    m_state.style = m_Style;
    m_state.iconSize = m_IconSize;
    m_state.dark = m_dark;
    m_state.light = m_light;
    m_state.icon = m_host ? m_host->icon() : QImage();
    m_state.font = m_font;
    // m_picture is reset before painting, and the fresh canvas is copied into it afterwards. m_W
    // from drawInitial is handed on to every drawTitleBar.
    m_picture.reset();
    TitleBarPainter painter(m_canvas);
    m_W = painter.drawInitial(m_state);
    // This is the copy that clearSurface puts back before each DrawTitleBar.
    m_picture = m_canvas;
}

void qxForms::clearSurface()
{
    if (m_canvas.width() != width() || m_canvas.height() != height())
        m_canvas.resize(width(), height());
    m_canvas.setDevicePixelRatio(devicePixelRatioF());
    // Without a copy, the canvas stays cleared.
    m_canvas.clear();
    if (m_picture)
        m_canvas.drawCanvas(0, 0, *m_picture);
}

void qxForms::DrawTitleBar()
{
    m_state.SW = width();
    m_state.SH = height();
    m_state.style = m_Style;
    m_state.iconSize = m_IconSize;
    m_state.dark = m_dark;
    m_state.light = m_light;
    m_state.back = gdi::TranslateColor(m_backColor);
    m_state.shadow = m_TitleBarShadow;
    m_state.font = m_font;
    m_state.maximised = m_window.isMaximised();
    if (runMode() && m_host) {
        const QString formCaption = m_host->caption();
        // An empty host caption keeps the last caption shown.
        if (!formCaption.isEmpty() && formCaption != m_caption)
            m_caption = formCaption;
    }
    m_state.caption = m_caption;
    TitleBarPainter painter(m_canvas);
    painter.drawTitleBar(m_state, m_W);
    // every button is drawn normal now
    if (m_buttons.allNormal())
        unsetCursor();
    // update only schedules paintEvent, which shows the canvas.
    update();
}

void qxForms::drawButtons(const CaptionButtonStates::Draws &draws)
{
    for (const CaptionButtonStates::Draw &d : draws)
        drawButton(d.index, d.look);
}

void qxForms::drawButton(int index, TitleBarPainter::ButtonLook look)
{
    // Indexes outside 0 to 2 and hidden buttons are not drawn.
    if (index < 0 || index > 2 || !m_state.buttons[index].shown)
        return;
    TitleBarPainter painter(m_canvas);
    painter.DrawCaptionBtns(m_state, look, m_dark, index);
    // Hovering over Max refreshes its tooltip to match the current window state.
    if (look == TitleBarPainter::Hot && index == 1)
        updateMaxToolTip();
    update();
}

void qxForms::updateMaxToolTip()
{
    // While maximised, a fixed prefix is followed by the first two characters of the Restore
    // caption; otherwise the tooltip is the first three characters of the Maximise caption.
    m_state.buttons[1].toolTip = m_window.isMaximised()
        ? QStringLiteral("向下") + m_menu.listCaption(SystemMenu::Restore).left(2)
        : m_menu.listCaption(SystemMenu::Maximise).left(3);
}

void qxForms::Refresh(bool force)
{
    // The back colour is chosen again only when all backgrounds follow the frame or when force is
    // set, as on a system colour change.
    if (m_ChangeAllBackgrounds || force) {
        m_backColor = backgroundFor();
        m_canvas.setBackColor(gdi::TranslateColor(m_backColor));
    }
    DrawTitleBarInitial();
    // resizeHandling then copies the picture back, passes the background on, redraws, emits ReSize
    // and places the grips.
    resizeHandling();
}

void qxForms::resizeHandling()
{
    clearSurface();
    if (m_ChangeAllBackgrounds)
        propagateBackground(backgroundFor());
    DrawTitleBar();
    // ReSize is emitted after the redraw, so listeners see the finished bar.
    emit ReSize();
    m_sizer->placeGrips();
}

void qxForms::paintEvent(QPaintEvent *)
{
    if (m_canvas.devicePixelRatio() != devicePixelRatioF()) { // shown on another screen
        DrawTitleBarInitial();
        clearSurface();
        DrawTitleBar();
    }
    QPainter p(this);
    p.drawImage(QPoint(0, 0), m_canvas.surface());
}

void qxForms::resizeEvent(QResizeEvent *)
{
    // Before loading, the sizes and buttons are not set up yet.
    if (!m_loaded)
        return;
    // Only the places: the captions and tooltips belong to the border set-up, so a caption
    // given by SetqxFormsMenuCaption stays whole.
    placeCaptionButtons();
    resizeHandling();
}

// ---------------------------------------------------------------- child relayout

void qxForms::shiftChildren(int offset)
{
    // A zero offset, or no host, moves nothing.
    if (offset == 0 || !m_host)
        return;
    for (const form::HostedControl &c : m_host->controls()) {
        // Only the frame's direct children move.
        if (c.widget() && c.widget()->parentWidget() == this)
            c.setGeometry(c.geometry().translated(0, offset));
    }
    // The form grows by the same offset in twips. While maximised, grewBy also adds it to the
    // restore height.
    const int twipsOffset = m_host->twips().twipsY(offset);
    QRect b = m_host->bounds();
    b.setHeight(b.height() + twipsOffset);
    m_host->setBounds(b);
    m_window.grewBy(twipsOffset);
    // The frame is sized again to the form's new height.
    coverForm();
}

void qxForms::relayoutForStyle(int oldStyle, int newStyle)
{
    // Entering style 1 moves the children down 10 pixels and leaving it moves them up 10. Every
    // other change moves nothing.
    if (newStyle == 1 && oldStyle != 1)
        shiftChildren(10);
    else if (oldStyle == 1 && newStyle != 1)
        shiftChildren(-10);
}

void qxForms::relayoutToTitleBar()
{
    if (!m_host)
        return;
    // The topmost child should sit 20 pixels below the title bar.
    const int R = m_state.H + 20;
    bool any = false;
    int minTop = 0;
    for (const form::HostedControl &c : m_host->controls()) {
        if (!c.widget() || c.widget()->parentWidget() != this)
            continue;
        const int t = c.geometry().top();
        minTop = any ? std::min(minTop, t) : t;
        any = true;
    }
    // A frame without controls of its own keeps the form as it is.
    if (!any)
        return;
    // Example with H=30, so R=50: a topmost child at 20 shifts by +30 and one at 80 shifts by −30.
    // One at 2000 shifts by only −1000, because upward shifts are capped.
    const int offset = minTop < R ? R - minTop : -std::min(minTop - R, 1000);
    shiftChildren(offset);
}

// ---------------------------------------------------------------- window states and menu

void qxForms::coverForm()
{
    // The frame always covers the whole form from (0,0).
    if (QWidget *f = form())
        setGeometry(0, 0, f->width(), f->height());
}

void qxForms::recordRestoreBounds()
{
    if (m_host)
        m_window.setRestoreBounds(m_host->bounds());
}

// Here the form sees WM_SETCURSOR only while the mouse is over the form itself, not over its
// controls, so a move by the window system (a system move from the title bar, the window
// manager's keys) would leave the restore bounds behind: every move or resize while normal
// records them too.
void qxForms::recordRestoreBoundsIfNormal()
{
    // Both the stored state and the host's own window state must be normal.
    if (m_window.isNormal() && m_host && m_host->windowState() == StateNormal)
        recordRestoreBounds();
}

void qxForms::setMenuForState(bool maximised)
{
    // Restore is enabled only while maximised; Move, Size and Maximise only while normal.
    m_menu.entry(SystemMenu::Restore).enabled = maximised;
    m_menu.entry(SystemMenu::Move).enabled = !maximised;
    m_menu.entry(SystemMenu::Size).enabled = !maximised;
    m_menu.entry(SystemMenu::Maximise).enabled = !maximised;
}

void qxForms::maximiseToWorkArea()
{
    // A host that the window system has already maximised is left alone.
    if (!m_host || m_host->windowState() == StateMaximised)
        return;
    QScreen *screen = form() ? form()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    const form::Twips t = m_host->twips();
    // The screen's work area, converted to twips, becomes the form's bounds.
    m_host->setBounds(QRect(t.twipsX(work.left()), t.twipsY(work.top()), t.twipsX(work.width()), t.twipsY(work.height())));
    m_sizer->showGrips(true);
    coverForm();
    Refresh(false);
}

void qxForms::qxWindowState(bool apply)
{
    if (!m_host)
        return;
    // Minimise returns early, with no relayout or redraw.
    switch (m_window.request(apply)) {
    case FrameWindowState::Step::Minimise:
        // The hover state is forgotten without a repaint, because the window goes minimised.
        m_buttons.allNormal();
        m_host->setWindowState(StateMinimised);
        return;
    case FrameWindowState::Step::Maximise:
        setMenuForState(true);
        m_sizer->showGrips(false);
        maximiseToWorkArea();
        break;
    case FrameWindowState::Step::Restore: {
        setMenuForState(false);
        // A host that the window system maximised is first put back to normal, and restoreTarget
        // then centres the bounds on the screen.
        const bool systemMaximised = m_host->windowState() == StateMaximised;
        if (systemMaximised)
            m_host->setWindowState(StateNormal);
        std::optional<QPoint> centre;
        if (QScreen *screen = form() ? form()->screen() : QGuiApplication::primaryScreen()) {
            const form::Twips t = m_host->twips();
            const QPoint c = screen->geometry().center();
            // The centre is taken from the full screen geometry, not the work area, and converted
            // to twips.
            centre = QPoint(t.twipsX(c.x()), t.twipsY(c.y()));
        }
        m_host->setBounds(m_window.restoreTarget(systemMaximised, centre));
        break;
    }
    case FrameWindowState::Step::None:
        break;
    }
    // Every step other than Minimise covers the form again, places the buttons and redraws.
    coverForm();
    placeCaptionButtons();
    resizeHandling();
}

bool qxForms::alwaysOnTop() const
{
    // The menu's check mark is the only record of this setting.
    return m_menu.entry(SystemMenu::AlwaysOnTop).checked;
}

void qxForms::SetAlwaysOnTop(bool on)
{
    if (QWidget *f = form()) {
        const bool visible = f->isVisible();
        f->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (visible)
            f->show(); // changing window flags hides the window
    }
    // The check mark is updated even when there is no form.
    m_menu.entry(SystemMenu::AlwaysOnTop).checked = on;
}

void qxForms::FormMenuAdd(const QString &caption, bool addSeparator, bool enabled, bool checked, bool visible)
{
    m_menu.add(caption, addSeparator, enabled, checked, visible);
}

void qxForms::ModifyAddedMenu(int index, const QString &caption, bool enabled, bool checked, bool visible)
{
    m_menu.modify(index, caption, enabled, checked, visible);
}

void qxForms::FormMenuRemove(int index)
{
    m_menu.remove(index);
}

QVariant qxForms::GetMenuItemValue(int index, int property) const
{
    return m_menu.value(index, property);
}

void qxForms::SetqxFormsMenuCaption(int index, const QString &caption)
{
    // Empty captions are ignored, and only indexes 0 to 4, 6 and 8 are accepted.
    if (caption.isEmpty())
        return;
    switch (index) {
    case 0: case 1: case 2: case 3: case 4: case 6: case 8: break;
    default: return;
    }
    m_menu.setListCaption(index, caption);
    if (index == SystemMenu::Close) {
        // The Close menu entry gets the suffix, while its tooltip gets the bare caption.
        m_menu.entry(index).caption = caption + SystemMenu::closeSuffix();
        m_state.buttons[0].toolTip = caption;
    } else {
        m_menu.entry(index).caption = caption;
    }
    if (index == SystemMenu::Minimise)
        m_state.buttons[2].toolTip = caption;
}

void qxForms::runWindowAction(WindowAction action)
{
    switch (action) {
    case WindowAction::Close:
        if (m_host)
            m_host->unload();
        break;
    case WindowAction::MaximiseOrRestore:
        qxWindowState(false);
        break;
    case WindowAction::Minimise:
        // The drawn-hot button is painted normal before the window goes minimised.
        drawButtons(m_buttons.dropHot());
        if (m_host)
            m_host->setWindowState(StateMinimised);
        break;
    }
}

void qxForms::mnuSyst_Click(int index)
{
    switch (index) {
    case SystemMenu::Restore:
    case SystemMenu::Maximise:
        runWindowAction(WindowAction::MaximiseOrRestore);
        break;
    case SystemMenu::Move:
        startMoveOrSize(false);
        break;
    case SystemMenu::Size:
        startMoveOrSize(true);
        break;
    case SystemMenu::Minimise:
        runWindowAction(WindowAction::Minimise);
        break;
    case SystemMenu::Close:
        runWindowAction(WindowAction::Close);
        break;
    case SystemMenu::AlwaysOnTop:
        SetAlwaysOnTop(!alwaysOnTop());
        break;
    default:
        // An added item emits MenuItemSelected with its caption; an unknown index is ignored.
        if (m_menu.exists(index))
            emit MenuItemSelected(short(index), m_menu.entry(index).caption);
        break;
    }
}

void qxForms::startMoveOrSize(bool sizeMode)
{
    QWidget *f = form();
    if (!f)
        return;
    const QRect g = f->geometry();
    // the middle of the title bar: 240 twips below the top
    const int barMiddle = m_host ? m_host->twips().pixelsY(240) : 16;
    // Size aims the pointer at the form's centre; Move aims it at the middle of the title bar.
    const QPoint aim = sizeMode ? g.center() : QPoint(g.left() + g.width() / 2, g.top() + barMiddle);
    // The frame grabs the mouse, and the next press in controlMouseDown releases the grab.
    grabMouse();
    // The pointer goes to the aim in two steps: first across, keeping its height, then to the aim
    // itself.
    QCursor::setPos(aim.x(), QCursor::pos().y());
    QCursor::setPos(aim);
    f->setCursor(Qt::SizeAllCursor);
    m_moveSizeMode = true;
}

int qxForms::popupMenu(const QPoint &globalPos)
{
    // A popup function set from outside takes the place of the built-in menu.
    if (m_menuPopup)
        return m_menuPopup(globalPos, SystemMenu::Close);
    return m_menu.popup(this, globalPos, SystemMenu::Close);
}

// ---------------------------------------------------------------- messages

void qxForms::zSubclass_Proc(bool bBefore, bool &bHandled, qint32 &, QWidget *lng_hWnd, quint32 uMsg, qint32 wParam,
                             qint32, qint32 &)
{
    if (bBefore) {
        // On the before pass, a close request is swallowed when there is no Close button. Nothing
        // else is handled before.
        if (lng_hWnd == form() && uMsg == E::WM_SYSCOMMAND && wParam == E::SC_CLOSE && !m_CloseButton)
            bHandled = true;
        return;
    }
    if (lng_hWnd == this) {
        if (uMsg == E::WM_MOUSEMOVE) {
            // leave tracking exists for every widget; only the flag is kept
            m_inside = true;
        } else if (uMsg == E::WM_MOUSELEAVE) {
            m_inside = false;
            // When the pointer leaves the frame, the bar is redrawn from the copy.
            clearSurface();
            DrawTitleBar();
        }
        return;
    }
    if (lng_hWnd != form())
        return;
    switch (uMsg) {
    case E::WM_ACTIVATE:
        if (!m_running)
            break;
        // wParam 0 makes the window inactive, and 1 or 2 make it active. Other values keep the
        // flag.
        if (wParam == 0)
            m_active = false;
        else if (wParam == 1 || wParam == 2)
            m_active = true;
        // The colours depend on m_active, so they are worked out again before the redraw.
        SetThemeColor();
        Refresh(false);
        break;
    case E::WM_SYSCOLORCHANGE:
        SetThemeColor();
        // A forced refresh also chooses the back colour again.
        Refresh(true);
        break;
    case E::WM_MOVE:
        // A form that is stored as maximised but has no grips yet, and has a Max button, is
        // maximised to the work area again. Any other move just records the restore bounds.
        if (m_window.isMaximised() && !m_sizer->hasGrips() && m_MaxButton) {
            setMenuForState(true);
            maximiseToWorkArea();
            coverForm();
        } else {
            recordRestoreBoundsIfNormal();
        }
        break;
    case E::WM_SETCURSOR:
        coverForm();
        recordRestoreBoundsIfNormal();
        break;
    case E::WM_SYSCOMMAND:
        // A close request goes through keyHandling and closes only when there is a Close button.
        if (wParam == E::SC_CLOSE)
            keyHandling(kKeyF4, kShiftAlt);
        break;
    case E::WM_SIZE:
        coverForm();
        recordRestoreBoundsIfNormal();
        break;
    case E::WM_SETTEXT:
        // A new form caption is drawn at once.
        clearSurface();
        DrawTitleBar();
        break;
    default:
        break;
    }
}

void qxForms::keyHandling(int keyCode, int shift)
{
    // The shift value is tested as a bit mask.
    if (m_CloseButton && keyCode == kKeyF4 && (shift & kShiftAlt))
        runWindowAction(WindowAction::Close);
}

void qxForms::keyPressEvent(QKeyEvent *event)
{
    // Alt+F4 is handled here and not passed to the base class.
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
        keyHandling(kKeyF4, kShiftAlt);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- mouse

void qxForms::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    controlMouseDown(event->button(), event->modifiers(), p.x(), p.y(), event->globalPosition().toPoint());
}

void qxForms::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    controlMouseMove(event->buttons(), event->modifiers(), p.x(), p.y(), event->globalPosition().toPoint());
}

void qxForms::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    controlMouseUp(event->button(), event->modifiers(), p.x(), p.y(), event->globalPosition().toPoint());
}

void qxForms::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // The second press of a double click on a caption button is a press like the first, so the
    // release completes a click on it rather than toggling the window through the title bar too.
    if (m_state.hitTest(p.x(), p.y()) >= 0) {
        mousePressEvent(event);
        return;
    }
    // For other double clicks, the button and title flag are stored. Without a Max button nothing
    // is toggled and no DblClick is emitted.
    m_lastButton = vbButton(event->button());
    m_inTitle = p.y() < m_state.H;
    if (!m_MaxButton)
        return;
    // Only a press with button code 1 in the title bar toggles the window.
    if (m_lastButton == 1 && m_inTitle)
        qxWindowState(false);
    emit DblClick();
}

void qxForms::controlMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y, const QPoint &global)
{
    // Any press ends a keyboard move or size and releases the grab.
    if (m_moveSizeMode) {
        releaseMouse();
        if (form())
            form()->unsetCursor();
        m_moveSizeMode = false;
    }
    if (form())
        form()->unsetCursor();
    m_lastButton = vbButton(button);
    m_inTitle = y < m_state.H;
    // The press positions are recorded for a later drag.
    m_sizer->pressed(global, form() ? form()->pos() : QPoint());
    // Only the left button presses a caption button.
    drawButtons(m_buttons.press(m_state.hitTest(x, y), button == Qt::LeftButton));
    // A left press on the icon area, x from 3 to IconSize+7, opens the menu just below the bar.
    if (button == Qt::LeftButton && y < m_state.H && x > 2 && x < m_IconSize + 8) {
        const int chosen = popupMenu(mapToGlobal(QPoint(3, m_state.H)));
        if (chosen >= 0)
            mnuSyst_Click(chosen);
    }
    // MouseDown is emitted only after any menu has closed.
    emit MouseDown(vbButton(button), vbShift(mods), float(x), float(y));
}

void qxForms::controlMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int x, int y, const QPoint &global)
{
    // MouseMove is emitted before any state changes.
    emit MouseMove(vbButton(buttons), vbShift(mods), float(x), float(y));
    // The grips are created at the first move in run mode, coloured with the current dark colour.
    if (!m_sizer->hasGrips() && form() && runMode())
        m_sizer->createGrips(form(), m_dark);
    m_inTitle = y < m_state.H;
    const int hit = m_state.hitTest(x, y);
    if (hit == CaptionMaximise)
        updateMaxToolTip();
    // The tooltip is cleared when the pointer is off the buttons.
    setToolTip(hit >= 0 ? m_state.buttons[hit].toolTip : QString());
    bool entered = false, left = false;
    const CaptionButtonStates::Draws draws = m_buttons.move(hit, &entered, &left);
    // The cursor is unset before drawing when a button is left, and set after drawing when one is
    // entered.
    if (left)
        unsetCursor();
    drawButtons(draws);
    if (entered)
        setCursor(buttonCursor());
    // A maximised frame neither sizes nor moves.
    if (m_window.isMaximised())
        return;
    if (!(buttons & Qt::LeftButton)) {
        // Without the left button, the grips' pointer shapes are reset.
        m_sizer->resetShapes();
        return;
    }
    if (m_sizer->isSizing()) {
        resizeBy(x, y);
    } else {
        const int leftmost = m_state.leftmostButton();
        // Lx is the left edge of the leftmost shown button, or the full width when no button is
        // shown.
        const int Lx = leftmost >= 0 ? m_state.buttons[leftmost].left : width();
        // The window may move only when no caption button is pressed and the pointer is in the
        // title bar, left of the buttons, on a moveable form.
        m_sizer->drag(form(), global, m_buttons.pressed() == -1 && y < m_state.H && m_moveable && x < Lx);
    }
    // Each left-button drag while normal records the restore bounds.
    recordRestoreBounds();
}

void qxForms::controlMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y, const QPoint &)
{
    emit MouseUp(vbButton(button), vbShift(mods), float(x), float(y));
    // A click may close the form and destroy the frame, so self shows whether it still exists.
    const QPointer<qxForms> self(this);
    if (button == Qt::LeftButton) {
        int clicked = -1;
        drawButtons(m_buttons.release(m_state.hitTest(x, y), &clicked));
        if (clicked >= 0) {
            if (clicked == CaptionClose)
                emit qxCloseClick(); // the button's own notice, before the close
            // Both checks are needed: a slot of qxCloseClick, or the action itself, may have
            // destroyed the frame.
            if (self)
                runWindowAction(captionAction(clicked));
            if (!self)
                return;
        }
        // Click follows any caption action and ends the title-bar drag.
        m_sizer->released();
        emit Click();
    } else {
        // A release of any other button cancels a pending press.
        m_buttons.cancelPress();
    }
    // A right release on the bar but off the buttons opens the menu at the pointer.
    if (button == Qt::RightButton && y < m_state.H && m_state.hitTest(x, y) < 0) {
        const int chosen = popupMenu(mapToGlobal(QPoint(x, y)));
        if (chosen >= 0)
            mnuSyst_Click(chosen);
    }
}

// ---------------------------------------------------------------- sizing

void qxForms::resizeBy(int x, int y)
{
    QWidget *f = form();
    if (!f)
        return;
    // sizeForm resizes the form, after which the frame covers it again and the bar is redrawn.
    m_sizer->sizeForm(f, QPoint(x, y));
    coverForm();
    clearSurface();
    DrawTitleBar();
}

} // namespace frame
