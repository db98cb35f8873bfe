#pragma once

#include "ui/button/buttonlayout.h"
#include "ui/button/buttonstatemachine.h"
#include "ui/form/formhost.h"
#include "ui/form/propertybag.h"
#include "ui/form/stdfont.h"
#include "ui/form/storedproperty.h"
#include "ui/gdi/canvas.h"
#include "ui/gdi/region.h"
#include "ui/subclass/subclassengine.h"

#include <QImage>
#include <QMetaObject>
#include <QWidget>

namespace form {
class ControlFactory;
}

namespace button {

// The multistyle push button: a face drawn in one of sixteen styles (ButtonStyle 0 to 15; any
// other value draws no face), an optional picture and a caption with an access key, and a
// toggle mode (CheckBoxMode) whose Value flips on every click.
//
// Use: create it with the host of the form it sits on, then ReadProperties(bag) (a stored
// window, the run-time load) or InitProperties() (a newly placed control). In run mode (the
// host's userMode) ReadProperties starts watching the pointer on the button and the activation
// of its window through its own SubclassEngine; a button that is not yet inside its window
// then watches the host's form widget.
//
// Every change repaints the whole face into the surface (surface()), which paintEvent shows.
// The style's window region is set as the widget's mask and kept (shapeRegion()), since some
// platforms ignore masks. Events are signals emitted synchronously in the order the button's
// rules give; a handler may change the button. X and Y of the mouse events are in twips of the
// host (pixels without a host). Property writes never fail: out-of-range values are stored as
// they are and drawn as well as they can be.
class qxbutton : public QWidget, public subclass::SubclassOwner, private button::ButtonActionSink
{
    Q_OBJECT
    // The stored settings of plain types, also reachable by name (the frame recolours every
    // control's "BackColor" this way).
    Q_PROPERTY(int ButtonStyle READ ButtonStyle WRITE setButtonStyle)
    Q_PROPERTY(bool ShowFocusRect READ ShowFocusRect WRITE setShowFocusRect)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool Value READ Value WRITE setValue)
    Q_PROPERTY(bool HandPointer READ HandPointer WRITE setHandPointer)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
    Q_PROPERTY(QImage MouseIcon READ MouseIcon WRITE setMouseIcon)
    Q_PROPERTY(QImage Picture READ Picture WRITE setPicture)
    Q_PROPERTY(QImage PictureHover READ PictureHover WRITE setPictureHover)
    Q_PROPERTY(int PictureSize READ PictureSize WRITE setPictureSize)
    Q_PROPERTY(quint32 MaskColor READ MaskColor WRITE setMaskColor)
    Q_PROPERTY(bool UseMaskColor READ UseMaskColor WRITE setUseMaskColor)
    Q_PROPERTY(bool CheckBoxMode READ CheckBoxMode WRITE setCheckBoxMode)
    Q_PROPERTY(int PictureAlign READ PictureAlign WRITE setPictureAlign)
    Q_PROPERTY(int CaptionAlign READ CaptionAlign WRITE setCaptionAlign)
public:
    // {name, read when absent, newly placed} in the stored order; the font, colours and caption
    // come from the form, the style and the control's name. The button reads style 1 and no
    // focus rectangle when absent, but a newly placed one starts with style 0 and the rectangle.
    static const form::StoredProperties &storedProperties();

    explicit qxbutton(form::FormHost *host, QWidget *parent = nullptr);
    ~qxbutton() override;

    // Registers the type "qxbutton" with a factory (the creator reads the stored properties).
    static void registerType(form::ControlFactory &factory);

    // A newly placed control: style 0 with its defaults, caption = the control's name.
    void InitProperties();
    // The run-time load: absent entries take their read defaults; style defaults do not apply.
    void ReadProperties(const form::PropertyBag &bag);
    // Writes every property in the stored order; values equal to their defaults are left out.
    void WriteProperties(form::PropertyBag &bag) const;
    // Stops watching the windows (the destructor does it too).
    void Terminate();

    // Shows the modal "About" message box.
    void About();

    int ButtonStyle() const { return m_ButtonStyle; }
    void setButtonStyle(int style);
    bool ShowFocusRect() const { return m_ShowFocusRect; }
    void setShowFocusRect(bool on);
    form::FontRef Font() const { return m_Font; }
    void setFont(const form::FontRef &font);
    gdi::Colour BackColor() const { return m_BackColor; }
    void setBackColor(gdi::Colour c);
    bool Enabled() const { return m_in.enabled; }
    void setEnabled(bool enabled);
    QString Caption() const { return m_Caption; }
    void setCaption(const QString &caption);
    bool Value() const { return m_in.value; }
    void setValue(bool value);
    short MousePointer() const { return m_MousePointer; }
    void setMousePointer(short pointer);
    bool HandPointer() const { return m_in.handPointer; }
    void setHandPointer(bool on);
    QImage MouseIcon() const { return m_MouseIcon; }
    void setMouseIcon(const QImage &icon);
    // Pictures: an image with an alpha channel (or marked with button::asIcon) is an icon,
    // drawn scaled to the picture box; any other image is a bitmap, copied unscaled.
    QImage Picture() const { return m_Picture; }
    void setPicture(const QImage &picture);
    QImage PictureHover() const { return m_PictureHover; }
    void setPictureHover(const QImage &picture);
    int PictureSize() const { return m_PictureSize; }
    void setPictureSize(int size);
    gdi::Colour MaskColor() const { return m_MaskColor; }
    void setMaskColor(gdi::Colour c);
    bool UseMaskColor() const { return m_UseMaskColor; }
    void setUseMaskColor(bool on);
    bool CheckBoxMode() const { return m_in.checkBoxMode; }
    void setCheckBoxMode(bool on);
    int PictureAlign() const { return m_PictureAlign; }
    void setPictureAlign(int align);
    int CaptionAlign() const { return m_CaptionAlign; }
    void setCaptionAlign(int align);
    gdi::Colour ForeColor() const { return m_ForeColor; }
    void setForeColor(gdi::Colour c);
    QWidget *hWnd() { return this; }

    // BackColor, ForeColor and ShowFocusRect of the current style.
    void ApplyStyleDefaults();
    // The access key of the caption, registered as Alt+key.
    void RefreshAccessKey();
    QChar accessKey() const { return m_accessKey; }
    // The id of the Alt+key shortcut grabbed for the access key (0: none).
    int accessKeyShortcutId() const { return m_shortcutId; }

    // The paint dispatcher and the style's window region.
    void Redraw();
    void BuildShapeRegion();

    // Host services: an access key (or Enter / Esc for a default / cancel button) was
    // pressed; the container changed an ambient property; the container's default-button
    // flag (announced as the ambient change "DisplayAsDefault").
    void AccessKeyPress(int keyAscii);
    void AmbientChanged(const QString &name);
    void setAmbientDisplayAsDefault(bool on);

    // Working state, for the host and for inspection.
    button::ButtonState buttonState() const { return m_machine.state(); }
    const button::ButtonStateMachine &machine() const { return m_machine; }
    const gdi::Canvas &surface() const { return m_canvas; }
    const gdi::Region &shapeRegion() const { return m_shapeRegion; }
    QSize pictureBox() const { return m_pictureBox; }
    bool isRunning() const { return m_running; }
    // True while the button holds the mouse capture it takes on a press (a pointer grab where
    // the platform has one); released before Click is raised.
    bool holdsCapture() const { return m_capturing; }

    void zSubclass_Proc(bool bBefore, bool &bHandled, qint32 &lReturn, QWidget *lng_hWnd, quint32 uMsg,
                        qint32 wParam, qint32 lParam, qint32 &lParamUser) override;

signals:
    void Click();
    void DblClick();
    void MouseEnter();
    void MouseLeave();
    void MouseMove(short Button, short Shift, float X, float Y);
    void MouseUp(short Button, short Shift, float X, float Y);
    void MouseDown(short Button, short Shift, float X, float Y);
    void KeyDown(short KeyCode, short Shift);
    void KeyUp(short KeyCode, short Shift);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void perform(const button::ButtonAction &action) override;
    void notify(const char *storedName);
    void resizeHandling();
    void mFont_FontChanged();
    void watchFont();
    void applyPointer();
    void releaseCapture();
    bool isOverSelf(QPoint p) const;
    QFont drawingFont() const;
    QWidget *parentWindow() const;
    button::MouseArgs mouseArgs(const QMouseEvent *e, bool held) const;
    float toContainerX(double px) const;
    float toContainerY(double py) const;

    form::FormHost *m_host;
    gdi::Canvas m_canvas;
    gdi::Region m_shapeRegion;
    subclass::SubclassEngine m_engine;
    button::ButtonInputs m_in;
    button::ButtonStateMachine m_machine;

    int m_ButtonStyle = 0;
    bool m_ShowFocusRect = true;
    form::FontRef m_Font;
    QMetaObject::Connection m_fontConnection;
    QFont m_surfaceFont;
    gdi::Colour m_BackColor;
    QString m_Caption;
    short m_MousePointer = 0;
    QImage m_MouseIcon;
    QImage m_Picture;
    QImage m_PictureHover;
    int m_PictureSize = 0;
    gdi::Colour m_MaskColor = 0xE0E0E0;
    bool m_UseMaskColor = false;
    int m_PictureAlign = 1;
    int m_CaptionAlign = 1;
    gdi::Colour m_ForeColor;

    QChar m_accessKey;
    int m_shortcutId = 0;
    bool m_ambientDisplayAsDefault = false;
    bool m_running = false;
    bool m_capturing = false;
    QWidget *m_parentWindow = nullptr;
    QSize m_pictureBox;
    gdi::Rect m_captionFocusRect;
};

} // namespace button
