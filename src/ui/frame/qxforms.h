#pragma once

#include <optional>

#include "ui/form/formhost.h"
#include "ui/form/propertybag.h"
#include "ui/form/storedproperty.h"
#include "ui/frame/captionbuttonstates.h"
#include "ui/frame/errorlog.h"
#include "ui/frame/framesizer.h"
#include "ui/frame/framewindowstate.h"
#include "ui/frame/systemmenu.h"
#include "ui/frame/titlebarpainter.h"
#include "ui/gdi/canvas.h"
#include "ui/subclass/subclassengine.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace frame {

// The skinned window frame: replaces the window system's frame of the form it sits on with its
// own title bar (icon, caption, Close / Maximise / Minimise buttons), a thin frame, a system menu
// and theme colours, moves and sizes the window, and hosts the form's other controls.
//
// Use: the form is a frameless top-level QWidget; create the frame as its child with the form's
// host (which must outlive the frame: the form's closing still reaches the frame), then either ReadProperties(bag) (a stored window: this is the run-time load) or
// InitProperties() (a newly placed control). The frame then covers the form's client area and
// follows its size. The form's other controls are children of the frame, placed in pixels
// relative to the form's top-left corner (the title bar is part of the frame). The caption is the
// form's windowTitle, picked up at every redraw of the title bar; the icon is the host's icon.
// Close (button, menu, Alt+F4) unloads the form through the host, so the form's closeEvent runs.
//
// Events are signals, emitted synchronously. Failures of the frame's own operations go to its
// error log (message box + "ErrorLog.txt"); nothing throws. Single GUI thread.
class qxForms : public QWidget, public subclass::SubclassOwner
{
    Q_OBJECT
    Q_PROPERTY(int WindowState READ WindowState WRITE setWindowState)
    Q_PROPERTY(quint32 ColorFrom READ ColorFrom WRITE setColorFrom)
    Q_PROPERTY(quint32 ColorTo READ ColorTo WRITE setColorTo)
    Q_PROPERTY(int ThemeColor READ ThemeColor WRITE setThemeColor)
    Q_PROPERTY(int BackColorStyle READ BackColorStyle WRITE setBackColorStyle)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(bool CloseButton READ CloseButton WRITE setCloseButton)
    Q_PROPERTY(bool MaxButton READ MaxButton WRITE setMaxButton)
    Q_PROPERTY(bool MinButton READ MinButton WRITE setMinButton)
    Q_PROPERTY(quint32 CustomBackColor READ CustomBackColor WRITE setCustomBackColor)
    Q_PROPERTY(int Style READ Style WRITE setStyle)
    Q_PROPERTY(int IconSize READ iconSizeValue WRITE setIconSizeValue)
    Q_PROPERTY(bool ChangeAllBackgrounds READ ChangeAllBackgrounds WRITE setChangeAllBackgrounds)
    Q_PROPERTY(bool TitleBarShadow READ TitleBarShadow WRITE setTitleBarShadow)
public:
    // {name, read when absent, newly placed} in the stored order: ThemeColor reads as 6 (follow
    // the system) but a newly placed frame starts with 0.
    static const form::StoredProperties &storedProperties();

    // The caption buttons by index, and the window states (the WindowState property).
    enum CaptionIndex { CaptionClose = 0, CaptionMaximise = 1, CaptionMinimise = 2 };
    using WindowStateId = FrameWindowState::Id;
    static constexpr WindowStateId StateNormal = FrameWindowState::StateNormal;
    static constexpr WindowStateId StateMinimised = FrameWindowState::StateMinimised;
    static constexpr WindowStateId StateMaximised = FrameWindowState::StateMaximised;
    // What a caption button, a menu entry or Alt+F4 asks of the window.
    enum class WindowAction { Close, MaximiseOrRestore, Minimise };
    static constexpr WindowAction captionAction(int index)
    {
        return index == CaptionClose ? WindowAction::Close
            : index == CaptionMaximise ? WindowAction::MaximiseOrRestore
                                       : WindowAction::Minimise;
    }
    // Carries an action out: the one place that closes, maximises, restores or minimises.
    void runWindowAction(WindowAction action);

    explicit qxForms(form::FormHost *host, QWidget *parent = nullptr);
    ~qxForms() override;

    // The run-time load from the stored properties (defaults for absent entries).
    void ReadProperties(const form::PropertyBag &bag);
    // A control newly placed on a form.
    void InitProperties();
    // The stored properties; values equal to their read defaults are not written.
    void WriteProperties(form::PropertyBag &bag) const;
    // Stops watching the windows; the destructor does it too.
    void Terminate();

    // The language (English name) that picks the system menu's captions; the system's language
    // unless set. Takes effect at the next load.
    void setLanguage(const QString &englishName) { m_language = englishName; }
    QString language() const { return m_language; }
    // The visual-style answer of the platform; there are none on this one ("Classic", off).
    void setSystemTheme(bool appThemed, const QString &colourSchemeName);
    QString systemThemeName() const { return m_systemThemeName; }
    // How message boxes are shown (the error log's and the subclassing reports'), and where
    // the error log is written.
    void setMessageBox(ErrorLog::BoxFunction box);
    ErrorLog &errorLog() { return m_errorLog; }
    // Shows the system menu at a screen position and returns the chosen entry (-1: none).
    // Replaceable, since the platform menu blocks.
    using MenuPopup = std::function<int(const QPoint &globalPos, int defaultIndex)>;
    void setMenuPopup(MenuPopup popup) { m_menuPopup = std::move(popup); }

    // Stored properties.
    int WindowState() const { return m_window.state(); }
    void setWindowState(int state);
    using QWidget::setWindowState;
    gdi::Colour ColorFrom() const { return m_ColorFrom; }
    void setColorFrom(gdi::Colour c);
    gdi::Colour ColorTo() const { return m_ColorTo; }
    void setColorTo(gdi::Colour c);
    int ThemeColor() const { return m_ThemeColor; }
    void setThemeColor(int theme);
    int BackColorStyle() const { return m_BackColorStyle; }
    void setBackColorStyle(int style);
    int BorderStyle() const { return m_BorderStyle; }
    void setBorderStyle(int style);
    bool CloseButton() const { return m_CloseButton; }
    void setCloseButton(bool shown);
    bool MaxButton() const { return m_MaxButton; }
    void setMaxButton(bool shown);
    bool MinButton() const { return m_MinButton; }
    void setMinButton(bool shown);
    gdi::Colour CustomBackColor() const { return m_CustomBackColor; }
    void setCustomBackColor(gdi::Colour c);
    int Style() const { return m_Style; }
    void setStyle(int style);
    using QWidget::setStyle;
    short IconSize() const { return m_IconSize; }
    void setIconSize(short size);
    int iconSizeValue() const { return m_IconSize; }
    void setIconSizeValue(int size) { setIconSize(static_cast<short>(size)); }
    bool ChangeAllBackgrounds() const { return m_ChangeAllBackgrounds; }
    void setChangeAllBackgrounds(bool on);
    bool TitleBarShadow() const { return m_TitleBarShadow; }
    void setTitleBarShadow(bool on);

    void Refresh(bool force = false);

    // System menu and window states.
    void FormMenuAdd(const QString &caption, bool addSeparator = false, bool enabled = true, bool checked = false,
                     bool visible = true);
    void ModifyAddedMenu(int index, const QString &caption, bool enabled, bool checked, bool visible);
    void FormMenuRemove(int index);
    QVariant GetMenuItemValue(int index, int property) const;
    void SetqxFormsMenuCaption(int index, const QString &caption);
    void SetAlwaysOnTop(bool on);
    void qxWindowState(bool apply);
    // Runs a system-menu entry as if the user chose it.
    void mnuSyst_Click(int index);

    // Working state, for the form and for inspection.
    gdi::Colour darkColor() const { return m_dark; }
    gdi::Colour lightColor() const { return m_light; }
    bool isActiveWindowState() const { return m_active; }
    bool isRunning() const { return m_running; }
    int captionHeight() const { return m_state.C; }
    int titleBarHeight() const { return m_state.H; }
    const CaptionButton &captionButton(int index) const { return m_state.buttons.at(index); }
    int hitTest(int x, int y) const { return m_state.hitTest(x, y); }
    int hotIndex() const { return m_buttons.hot(); }
    int pressedIndex() const { return m_buttons.pressed(); }
    QString caption() const { return m_caption; }
    // The form's bounds (twips) while it was last normal.
    QRect restoreBounds() const { return m_window.restoreBounds(); }
    bool alwaysOnTop() const;
    const SystemMenu &systemMenu() const { return m_menu; }
    const gdi::Canvas &surface() const { return m_canvas; }
    QWidget *gripRight() const { return m_sizer->gripRight(); }
    QWidget *gripBottom() const { return m_sizer->gripBottom(); }
    // The background colour as stored (system colours untranslated).
    gdi::Colour backColor() const { return m_backColor; }

    void zSubclass_Proc(bool bBefore, bool &bHandled, qint32 &lReturn, QWidget *lng_hWnd, quint32 uMsg,
                        qint32 wParam, qint32 lParam, qint32 &lParamUser) override;

signals:
    void Click();
    void DblClick();
    // Button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; pixels of the frame.
    void MouseDown(short Button, short Shift, float X, float Y);
    void MouseMove(short Button, short Shift, float X, float Y);
    void MouseUp(short Button, short Shift, float X, float Y);
    void qxCloseClick();
    void ReSize();
    void MenuItemSelected(short index, const QString &caption);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *form() const;
    bool runMode() const;
    gdi::Colour backgroundFor() const;
    void changed(const char *storedName);
    // A change of the border or its buttons: the frame is set up again and repainted.
    void borderChanged(const char *storedName);

    // Tells the window manager what the frame allows: a fixed window (BorderStyle 0 without a
    // maximise button) gets equal minimum and maximum sizes, and no maximise action unless the
    // frame has a maximise button.
    void applyWindowHints();
    // Alt+Space (system menu) and Alt+F4 (close) belong to the window whichever control has
    // the focus; a text field would otherwise type the space or keep the key.
    void installWindowKeys();
    void showSystemMenuFromKeyboard();

    void SetThemeColor();
    void SetDefaultThemeColor(int theme);
    void GetGradientColor();
    void TitleBarHeightSetup();
    void CaptionBtnSetup();
    void placeCaptionButtons();
    void BorderStyleSetup();
    void DrawTitleBarInitial();
    void DrawTitleBar();
    void clearSurface();
    void resizeHandling();
    void propagateBackground(gdi::Colour colour);
    void relayoutForStyle(int oldStyle, int newStyle);
    void relayoutToTitleBar();
    void shiftChildren(int offset);
    void coverForm();
    void recordRestoreBounds();
    void recordRestoreBoundsIfNormal();
    void maximiseToWorkArea();
    void setMenuForState(bool maximised);
    void drawButton(int index, TitleBarPainter::ButtonLook look);
    void drawButtons(const CaptionButtonStates::Draws &draws);
    void updateMaxToolTip();
    void startMoveOrSize(bool sizeMode);
    int popupMenu(const QPoint &globalPos);

    void controlMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y, const QPoint &global);
    void controlMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int x, int y, const QPoint &global);
    void controlMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y, const QPoint &global);
    void resizeBy(int x, int y);
    void keyHandling(int keyCode, int shift);

    form::FormHost *m_host;
    subclass::SubclassEngine m_sc;
    ErrorLog m_errorLog;
    SystemMenu m_menu;
    MenuPopup m_menuPopup;
    QString m_language;

    // stored
    gdi::Colour m_ColorFrom = 0x404080;
    gdi::Colour m_ColorTo = 0xC0E0FF;
    int m_ThemeColor = 0;
    int m_BackColorStyle = 0;
    int m_BorderStyle = 1;
    bool m_CloseButton = true;
    bool m_MaxButton = true;
    bool m_MinButton = true;
    gdi::Colour m_CustomBackColor = gdi::SysButtonFace;
    int m_Style = 0;
    short m_IconSize = 16;
    bool m_ChangeAllBackgrounds = false;
    bool m_TitleBarShadow = true;

    // working
    QString m_caption;
    bool m_moveable = true;
    bool m_windowKeys = false;
    gdi::Colour m_themeDark = 0, m_themeLight = 0;
    gdi::Colour m_dark = 0, m_light = 0;
    bool m_active = false;
    bool m_appThemed = false;
    QString m_schemeName;
    QString m_systemThemeName = QStringLiteral("Classic");
    bool m_running = false;
    bool m_loaded = false;
    gdi::Colour m_backColor = gdi::SysButtonFace;
    QFont m_font;
    gdi::Canvas m_canvas;
    std::optional<gdi::Canvas> m_picture; // the base layer
    int m_W = 0;      // width the base layer covers
    TitleBarState m_state;
    FrameWindowState m_window;

    // mouse
    CaptionButtonStates m_buttons;
    int m_lastButton = 0;
    bool m_inTitle = false;
    bool m_inside = false;
    bool m_moveSizeMode = false;
    FrameSizer *m_sizer; // a child of the frame
    QPointer<QWidget> m_form;
};

} // namespace frame
