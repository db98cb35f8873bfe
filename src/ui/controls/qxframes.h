#pragma once

#include "ui/form/stdfont.h"
#include "ui/form/storedproperty.h"
#include "ui/gdi/canvas.h"
#include "ui/gdi/colour.h"
#include "ui/gdi/region.h"

#include <QImage>
#include <QString>
#include <QWidget>

namespace form {
class ControlFactory;
class FormHost;
class PropertyBag;
} // namespace form

namespace controls {

// The toolkit's group frame: a container that groups the controls placed in it under a caption,
// drawn in one of nine figures in theme colours, optionally with an icon beside the caption.
// It is at least 700 x 400 twips. Colours are translated when written (a system colour is kept
// as its RGB value). Every property write and every resize redraws the whole surface; the window
// region (the panel's rounded corners) is applied with setMask and kept in windowRegion().
// Disabling the frame disables every control in it, enabling enables them again. The host is not
// owned and must outlive the control.
class qxFrames : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(quint32 FrameColor READ FrameColor WRITE setFrameColor)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(quint32 FillColor READ FillColor WRITE setFillColor)
    Q_PROPERTY(quint32 TextBoxColor READ TextBoxColor WRITE setTextBoxColor)
    Q_PROPERTY(int TxtBoxShadow READ TxtBoxShadow WRITE setTxtBoxShadow)
    Q_PROPERTY(int Style READ Style WRITE setStyle)
    Q_PROPERTY(bool RoundedCorner READ RoundedCorner WRITE setRoundedCorner)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(bool RoundedCornerTxtBox READ RoundedCornerTxtBox WRITE setRoundedCornerTxtBox)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int TextBoxHeight READ TextBoxHeight WRITE setTextBoxHeight)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE setTextColor)
    Q_PROPERTY(int Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(int IconAlignment READ IconAlignment WRITE setIconAlignment)
    Q_PROPERTY(int IconSize READ IconSize WRITE setIconSize)
    Q_PROPERTY(int ThemeColor READ ThemeColor WRITE setThemeColor)
    Q_PROPERTY(quint32 ColorFrom READ ColorFrom WRITE setColorFrom)
    Q_PROPERTY(quint32 ColorTo READ ColorTo WRITE setColorTo)
    Q_PROPERTY(int HeaderStyle READ HeaderStyle WRITE setHeaderStyle)
    Q_PROPERTY(int GradientHeaderStyle READ GradientHeaderStyle WRITE setGradientHeaderStyle)
public:
    // The nine figures.
    enum FrameStyle {
        ClassicBox = 0,
        HeaderStrip = 1,
        CaptionPill = 2,
        FullWidthHeader = 3,
        HeaderWithGrip = 4,
        Tab = 5,
        FolderTab = 6,
        TitledSeparator = 7,
        Panel = 8,
    };
    enum CaptionAlignment { AlignLeft = 0, AlignRight = 1, AlignCentre = 2 };
    enum GradientDirection { Vertical = 0, Horizontal = 1, VerticalCylinder = 2, HorizontalCylinder = 3 };
    static constexpr int StyleCount = 9;

    // The colours every figure is drawn with.
    struct WorkingColours {
        gdi::Colour outline, captionFill, bodyFill, light, middle, dark, text;
    };

    // A new control: the values of a newly placed group frame (style 1, header gradient on),
    // caption its name once named, background and fill the host's background colour.
    explicit qxFrames(form::FormHost *host = nullptr, QWidget *parent = nullptr);

    static void registerType(form::ControlFactory &factory);
    // {name, read when absent, newly placed}, in the order they are read and written.
    static const form::StoredProperties &storedProperties();
    // The theme triple (middle, light, dark) of a theme 0..4; any other value gives theme 1's.
    struct ThemeTriple { gdi::Colour middle, light, dark; };
    static ThemeTriple themeTriple(int theme);

    gdi::Colour FrameColor() const { return m_frameColor; }
    void setFrameColor(gdi::Colour c);
    gdi::Colour BackColor() const { return m_backColor; }
    void setBackColor(gdi::Colour c);
    gdi::Colour FillColor() const { return m_fillColor; }
    void setFillColor(gdi::Colour c);
    gdi::Colour TextBoxColor() const { return m_textBoxColor; }
    void setTextBoxColor(gdi::Colour c);
    int TxtBoxShadow() const { return m_txtBoxShadow; }
    void setTxtBoxShadow(int on);
    int Style() const { return m_style; }
    // Applies the style's preset of colours, alignment and header first.
    void setStyle(int style);
    bool RoundedCorner() const { return m_roundedCorner; }
    void setRoundedCorner(bool on);
    // Hides QWidget::setEnabled on purpose: the frame stays a live container, its look turns
    // grey and the controls inside it follow.
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool RoundedCornerTxtBox() const { return m_roundedCornerTxtBox; }
    void setRoundedCornerTxtBox(bool on);
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    int TextBoxHeight() const { return m_textBoxHeight; }
    void setTextBoxHeight(int height);
    gdi::Colour TextColor() const { return m_textColor; }
    void setTextColor(gdi::Colour c);
    int Alignment() const { return m_alignment; }
    void setAlignment(int alignment);
    int IconAlignment() const { return m_iconAlignment; }
    void setIconAlignment(int alignment);
    form::FontRef Font() const { return m_font; }
    void setFont(const form::FontRef &font);
    QImage Picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    int IconSize() const { return m_iconSize; }
    void setIconSize(int size);
    int ThemeColor() const { return m_themeColor; }
    void setThemeColor(int theme);
    gdi::Colour ColorFrom() const { return m_colorFrom; }
    void setColorFrom(gdi::Colour c);
    gdi::Colour ColorTo() const { return m_colorTo; }
    void setColorTo(gdi::Colour c);
    int HeaderStyle() const { return m_headerStyle; }
    void setHeaderStyle(int style);
    int GradientHeaderStyle() const { return m_gradientHeaderStyle; }
    void setGradientHeaderStyle(int direction);

    void InitProperties();
    void ReadProperties(const form::PropertyBag &bag);
    void WriteProperties(form::PropertyBag &bag) const;

    // Drawing state, for tests.
    const gdi::Canvas &canvas() const { return m_canvas; }
    const gdi::Region &windowRegion() const { return m_region; }
    WorkingColours workingColours() const;
    ThemeTriple currentTriple() const { return m_triple; }
    // The caption rectangle and the text drawn in it at the last drawing.
    gdi::Rect captionRect() const { return m_captionRect; }
    QString drawnCaption() const { return m_drawnCaption; }
    // The icon's top-left corner at the last drawing (-1, -1: none drawn).
    QPoint iconPosition() const { return m_iconPos; }

    void Redraw();

signals:
    void MouseMove(short Button, short Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void changed(const char *storedName);
    void changedAndRedraw(const char *storedName);
    void computeTriple();
    void applyBackground();
    gdi::Colour hostBackColor() const;
    QFont captionFont() const;
    unsigned textFormat() const;
    // The figure of the current style; gives the caption rectangle and the icon's y.
    gdi::Rect drawFigure(const WorkingColours &c, int W, int Ht, int *iconY);
    void drawCaption(const WorkingColours &c, gdi::Rect r);
    void drawIcon(int x, int y);
    void body(const gdi::Rect &r, gdi::Colour fill, gdi::Colour outline);
    void box(const gdi::Rect &r, int diameter, gdi::Colour fill, gdi::Colour outline);
    int captionX(int W, int SW) const;

    form::FormHost *m_host;
    gdi::Colour m_frameColor = 0;
    gdi::Colour m_backColor;
    gdi::Colour m_fillColor;
    gdi::Colour m_textBoxColor = gdi::White;
    int m_txtBoxShadow = 0;
    int m_style = HeaderStrip;
    bool m_roundedCorner = true;
    bool m_enabled = true;
    bool m_roundedCornerTxtBox = false;
    QString m_caption;
    int m_textBoxHeight = 22;
    gdi::Colour m_textColor = 0;
    int m_alignment = AlignCentre;
    int m_iconAlignment = 0;
    form::FontRef m_font;
    QMetaObject::Connection m_fontConnection;
    QImage m_picture;
    int m_iconSize = 16;
    int m_themeColor = 0;
    gdi::Colour m_colorFrom = 0x9E9EFF;
    gdi::Colour m_colorTo = 0xF0F0FF;
    int m_headerStyle = 1;
    int m_gradientHeaderStyle = 0;

    ThemeTriple m_triple{};
    gdi::Canvas m_canvas;
    gdi::Region m_region;
    gdi::Rect m_captionRect;
    QString m_drawnCaption;
    QPoint m_iconPos{-1, -1};
    bool m_loading = false;
};

} // namespace controls
