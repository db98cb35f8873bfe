#pragma once

#include "ui/form/stdfont.h"
#include "ui/form/storedproperty.h"
#include "ui/gdi/canvas.h"
#include "ui/gdi/colour.h"
#include "ui/gdi/region.h"

#include <QString>
#include <QWidget>

#include <array>

namespace form {
class ControlFactory;
class FormHost;
class PropertyBag;
} // namespace form

namespace controls {

// The toolkit's progress bar: a rounded, gradient-filled bar in one of ten colour themes, with
// an optional text in one of nine positions and five effects, horizontal or vertical.
//
// Every property write stores the value (clamped where the limits say so), tells the form host
// (when there is one) that the property changed under its stored name, and marks the surface
// stale; the whole control is drawn anew the next time it is painted or its surface is read, so
// a burst of writes (a transfer reports every chunk) costs one drawing per shown frame, with the
// same pixels as drawing after each write. The window shape (a rounded rectangle) is applied
// with setMask() and kept in windowRegion(), since some platforms ignore masks. The control
// raises no events of its own.
class ProgressBars : public QWidget
{
    Q_OBJECT
    // The stored settings of plain types, also reachable by name.
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_PROPERTY(int Max READ Max WRITE setMax)
    Q_PROPERTY(int Min READ Min WRITE setMin)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(int Theme READ Theme WRITE setTheme)
    Q_PROPERTY(int TextStyle READ TextStyle WRITE setTextStyle)
    Q_PROPERTY(int Orientations READ Orientations WRITE setOrientations)
    Q_PROPERTY(int TextAlignment READ TextAlignment WRITE setTextAlignment)
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(int TextEffect READ TextEffect WRITE setTextEffect)
    Q_PROPERTY(int RoundedValue READ RoundedValue WRITE setRoundedValue)
    Q_PROPERTY(quint32 TextForeColor READ TextForeColor WRITE setTextForeColor)
    Q_PROPERTY(quint32 TextEffectColor READ TextEffectColor WRITE setTextEffectColor)
    Q_PROPERTY(quint32 PBSCustomeColor1 READ PBSCustomeColor1 WRITE setPBSCustomeColor1)
    Q_PROPERTY(quint32 PBSCustomeColor2 READ PBSCustomeColor2 WRITE setPBSCustomeColor2)
public:
    // {name, read when absent, newly placed} in the stored order: a newly placed bar has text
    // style 3, effect 5 in white and black text where an absent entry reads style 1, effect 1 in
    // grey. The font is the form's; the text reads as the control's name when absent but is
    // left out of the store only when empty.
    static const form::StoredProperties &storedProperties();

    static constexpr int ColourCount = 17;
    using ColourTable = std::array<gdi::Colour, ColourCount>;

    // A new control starts with the values of a control first placed on a form, its text font
    // the host's ambient font (the widget's font without a host). The host is not owned and
    // must outlive the control.
    explicit ProgressBars(form::FormHost *host = nullptr, QWidget *parent = nullptr);

    // Registers the type "ProgressBars": the creator names the control and reads its stored
    // properties.
    static void registerType(form::ControlFactory &factory);

    int Value() const { return m_value; }
    void setValue(int value);
    int Max() const { return m_max; }
    void setMax(int value);
    int Min() const { return m_min; }
    void setMin(int value);
    int RoundedValue() const { return m_roundedValue; }
    void setRoundedValue(int value);
    // Hides QWidget::setEnabled on purpose: false draws the whole bar in grey. The widget's own
    // enabled state follows, and enabling or disabling the widget itself (as a container does
    // through QWidget::setEnabled) writes this property too.
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int Theme() const { return m_theme; }
    void setTheme(int value);
    int TextStyle() const { return m_textStyle; }
    void setTextStyle(int value);
    int Orientations() const { return m_orientations; }
    void setOrientations(int value);
    int TextAlignment() const { return m_textAlignment; }
    void setTextAlignment(int value);
    QString Text() const { return m_text; }
    void setText(const QString &text);
    int TextEffect() const { return m_textEffect; }
    void setTextEffect(int value);
    gdi::Colour TextEffectColor() const { return m_textEffectColor; }
    void setTextEffectColor(gdi::Colour c);
    gdi::Colour TextForeColor() const { return m_textForeColor; }
    void setTextForeColor(gdi::Colour c);
    // Shared by reference: a change of the font object repaints the bar.
    form::FontRef TextFont() const { return m_textFont; }
    void setTextFont(const form::FontRef &font);
    gdi::Colour PBSCustomeColor1() const { return m_customColor1; }
    void setPBSCustomeColor1(gdi::Colour c);
    gdi::Colour PBSCustomeColor2() const { return m_customColor2; }
    void setPBSCustomeColor2(gdi::Colour c);

    // Fills the rectangle with corners (Left, Top) and (Width, Height), right and bottom edges
    // rather than sizes, with a linear gradient; Direction 0 runs left to right, 1 top to
    // bottom (any other value draws nothing).
    static void GradientTwoColour(gdi::Canvas &ObjectHDC, int Direction, gdi::Colour StartColor,
                                  gdi::Colour EndColor, int Left, int Top, int Width, int Height);
    // Paints a Width x Height rectangle at (Left, Top): each edge runs linearly from its top to
    // its bottom corner colour over the rows, and each row linearly from its left to its right
    // edge colour. The corner pixels carry the corner colours exactly.
    static void DrawGradientFourColour(gdi::Canvas &ObjectHDC, int Left, int Top, int Width,
                                       int Height, gdi::Colour TopLeftColour,
                                       gdi::Colour TopRightColour, gdi::Colour BottomLeftColour,
                                       gdi::Colour BottomRightColour);

    // Colour arithmetic on the stored bytes (system colours are not translated).
    // Each channel plus n, at most 255.
    static gdi::Colour LightenColour(gdi::Colour c, int n);
    // The grey of a colour, from the stored value read as red (low byte), low 16 bits / 256 and
    // the whole value / 65536, each rounded; their mean rounded, in all three channels, kept
    // within 0..255 (white's mean would be 256).
    static gdi::Colour GreyColour(gdi::Colour c);
    // The colour table of a fixed theme 1..9, or of theme 10 from the two custom colours
    // (bar, background); false for other themes, leaving the table as it was.
    static bool loadThemeColours(int theme, gdi::Colour bar, gdi::Colour background,
                                 ColourTable &table);

    // p = 100 * Value / Max; Min does not enter it.
    double percentage() const;
    // The text that the current TextStyle shows: the value, the percentage with "%", Text, or
    // nothing.
    QString barText() const;
    const ColourTable &colourTable() const
    {
        ensureDrawn();
        return m_colours;
    }

    // The drawn surface, up to date with every property written so far, and the window shape.
    const gdi::Canvas &canvas() const
    {
        ensureDrawn();
        return m_canvas;
    }
    const gdi::Region &windowRegion() const;

    // Stored properties: the values of a control first placed on a form, reading a saved form
    // (a missing text becomes the control's name, its objectName), and writing one. The
    // container's font is the host's ambient font.
    void InitProperties();
    void ReadProperties(const form::PropertyBag &bag);
    void WriteProperties(form::PropertyBag &bag) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Marks the surface stale and asks for a paint.
    void Redraw();
    void ensureDrawn() const;
    void draw() const;
    void updateShape();
    void DrawBarText(const QString &text, int alignment) const;
    void changed(const char *name);
    void watchFont();
    QFont ambientFont() const;

    form::FormHost *m_host = nullptr;
    int m_value = 50;
    int m_max = 100;
    int m_min = 0;
    int m_roundedValue = 5;
    bool m_enabled = true;
    int m_theme = 1;
    int m_textStyle = 3;
    int m_orientations = 1;
    int m_textAlignment = 5;
    QString m_text = QStringLiteral("R27K ProgressBar");
    int m_textEffect = 5;
    gdi::Colour m_textEffectColor = gdi::White;
    gdi::Colour m_textForeColor = gdi::Black;
    form::FontRef m_textFont;
    gdi::Colour m_customColor1 = 0;
    gdi::Colour m_customColor2 = 0;

    // Drawn on demand (ensureDrawn), hence mutable.
    mutable ColourTable m_colours{};
    mutable gdi::Canvas m_canvas;
    mutable bool m_stale = true;
    gdi::Region m_region;
    QMetaObject::Connection m_fontConnection;
};

} // namespace controls
