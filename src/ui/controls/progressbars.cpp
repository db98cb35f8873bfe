/*
 * Implements a themed progress bar that paints itself from an off-screen gdi::Canvas. Setters
 * store a property, report it to the host and mark the canvas stale through changed and Redraw.
 * paintEvent calls ensureDrawn, which redraws the whole canvas only when it is stale or the pixel
 * ratio changed, then copies the exposed rectangle. draw loads a 17-slot colour table for the
 * theme and greys it when disabled. It then fills the track and bar with gradients, outlines the
 * rounded shape and lays the text on top. The widget mask follows a rounded-rectangle region kept
 * by updateShape.
 */
#include "ui/controls/progressbars.h"

#include "ui/controls/numbertext.h"
#include "ui/form/controlfactory.h"
#include "ui/form/formhost.h"
#include "ui/form/propertybag.h"
#include "ui/gdi/rounding.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

using gdi::Colour;
using gdi::rgb;

namespace {

// Fixed themes 1..9: the even indices 0, 2, .., 14 and index 16.
struct ThemeColours
{
    // Nine colours per theme. loadThemeColours spreads the first eight over pairs of table slots
    // and puts the ninth in slot 16.
    Colour c[9];
};

const ThemeColours kThemes[9] = {
    {{rgb(248, 246, 242), rgb(233, 227, 211), rgb(226, 215, 182), rgb(239, 233, 215), rgb(251, 244, 223),
      rgb(239, 213, 133), rgb(203, 166, 57), rgb(237, 224, 187), rgb(204, 168, 62)}},
    {{rgb(247, 248, 242), rgb(231, 233, 211), rgb(222, 226, 182), rgb(237, 239, 215), rgb(249, 251, 223),
      rgb(230, 239, 133), rgb(190, 203, 57), rgb(233, 237, 187), rgb(192, 204, 62)}},
    {{rgb(242, 248, 243), rgb(211, 233, 213), rgb(182, 226, 186), rgb(215, 239, 217), rgb(223, 251, 225),
      rgb(133, 239, 142), rgb(57, 203, 70), rgb(187, 237, 191), rgb(62, 204, 74)}},
    {{rgb(242, 248, 247), rgb(211, 233, 231), rgb(182, 226, 222), rgb(215, 239, 237), rgb(223, 251, 249),
      rgb(133, 239, 230), rgb(57, 203, 190), rgb(187, 237, 233), rgb(62, 204, 192)}},
    {{rgb(243, 242, 248), rgb(213, 211, 233), rgb(186, 182, 226), rgb(217, 215, 239), rgb(225, 223, 251),
      rgb(142, 133, 239), rgb(70, 57, 203), rgb(191, 187, 237), rgb(74, 62, 204)}},
    {{rgb(248, 242, 247), rgb(233, 211, 231), rgb(226, 182, 222), rgb(239, 215, 237), rgb(251, 223, 249),
      rgb(239, 133, 230), rgb(203, 57, 190), rgb(237, 187, 233), rgb(204, 62, 192)}},
    {{rgb(248, 242, 242), rgb(233, 211, 211), rgb(226, 182, 182), rgb(239, 215, 215), rgb(251, 223, 223),
      rgb(239, 133, 133), rgb(203, 57, 57), rgb(237, 187, 187), rgb(204, 62, 62)}},
    {{rgb(250, 253, 254), rgb(228, 243, 252), rgb(199, 230, 249), rgb(237, 247, 253), rgb(225, 247, 255),
      rgb(67, 208, 255), rgb(63, 112, 233), rgb(63, 226, 246), rgb(23, 139, 211)}},
    {{rgb(231, 243, 232), rgb(225, 219, 225), rgb(179, 189, 179), rgb(226, 238, 226), rgb(223, 251, 223),
      rgb(108, 255, 108), rgb(26, 228, 26), rgb(217, 244, 217), rgb(188, 184, 188)}},
};

// Text and pen colours go through the platform's translation, as the surface's fore colour
// does; an untranslatable value keeps its own low bytes.
Colour drawable(Colour c)
{
    return gdi::DrawableColour(c);
}

// The control's own grey for effect copies.
constexpr Colour kShadowGrey = rgb(128, 128, 128);

// Stored names and the values of a saved form that lacks them.
const QString kMax = QStringLiteral("Max");
const QString kMin = QStringLiteral("Min");
const QString kValue = QStringLiteral("Value");
const QString kRoundedValue = QStringLiteral("RoundedValue");
const QString kEnabled = QStringLiteral("Enabled");
const QString kTheme = QStringLiteral("Theme");
const QString kTextStyle = QStringLiteral("TextStyle");
const QString kOrientations = QStringLiteral("Orientations");
const QString kText = QStringLiteral("Text");
const QString kTextEffectColor = QStringLiteral("TextEffectColor");
const QString kTextEffect = QStringLiteral("TextEffect");
const QString kTextAlignment = QStringLiteral("TextAlignment");
const QString kTextFont = QStringLiteral("TextFont");
const QString kTextForeColor = QStringLiteral("TextForeColor");
const QString kCustom2 = QStringLiteral("PBSCustomeColor2");
const QString kCustom1 = QStringLiteral("PBSCustomeColor1");
// Effect colour a saved form gets when TextEffectColor is absent; a new control uses white
// instead.
constexpr Colour kStoredEffectColour = rgb(200, 200, 200);

} // namespace

namespace controls {

ProgressBars::ProgressBars(form::FormHost *host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
{
    // paintEvent fills every exposed rectangle from the canvas, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_canvas.setBackColor(gdi::TranslateColor(gdi::SysButtonFace));
    m_textFont = form::StdFont::create(ambientFont());
    // The text font is watched from the start, so a change to its attributes repaints the bar.
    watchFont();
    updateShape();
    Redraw();
}

void ProgressBars::registerType(form::ControlFactory &factory)
{
    factory.registerControl<ProgressBars>(QStringLiteral("ProgressBars"));
}

QFont ProgressBars::ambientFont() const
{
    return form::ambientFontOf(m_host, *this);
}

void ProgressBars::setValue(int value)
{
    // Clamping to m_max first and then m_min keeps the value in range: 150 with a range of 0..100
    // stores 100.
    if (value > m_max)
        value = m_max;
    if (value < m_min)
        value = m_min;
    const bool same = value == m_value;
    m_value = value;
    if (same) // a transfer writes the same value for many chunks: the pixels stay as they are
        form::notifyPropertyChanged(m_host, *this, "Value");
    else
        changed("Value");
}

void ProgressBars::setMax(int value)
{
    // The maximum is at least 1 and above m_min: with m_min 10, setMax(5) stores 11. A value now
    // above the new maximum is pulled down through setValue, which raises its own notice.
    if (value < 1)
        value = 1;
    if (m_min >= value)
        value = m_min + 1;
    m_max = value;
    changed("Max");
    if (m_value > m_max)
        setValue(m_max);
}

void ProgressBars::setMin(int value)
{
    // The minimum is kept below m_max and never negative: with m_max 100, setMin(150) stores 99
    // and setMin(-3) stores 0.
    if (value >= m_max)
        value = m_max - 1;
    if (value < 0)
        value = 0;
    m_min = value;
    changed("Min");
    if (m_value < m_min)
        setValue(m_min);
}

void ProgressBars::setRoundedValue(int value)
{
    m_roundedValue = value;
    // The rounding changes the mask, so the shape is rebuilt before the redraw.
    updateShape();
    changed("RoundedValue");
}

void ProgressBars::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // m_enabled is set before QWidget::setEnabled. The EnabledChange that follows then finds the
    // two in step, and changeEvent does not flip the value back.
    QWidget::setEnabled(enabled);
    changed("Enabled");
}

void ProgressBars::setTheme(int value)
{
    m_theme = value;
    changed("Theme");
}

void ProgressBars::setTextStyle(int value)
{
    m_textStyle = value;
    changed("TextStyle");
}

void ProgressBars::setOrientations(int value)
{
    m_orientations = value;
    changed("Orientations");
}

void ProgressBars::setTextAlignment(int value)
{
    m_textAlignment = value;
    changed("TextAlignment");
}

void ProgressBars::setText(const QString &text)
{
    const bool same = text == m_text;
    m_text = text;
    // An unchanged text only notifies the host and leaves the canvas as drawn.
    if (same)
        form::notifyPropertyChanged(m_host, *this, "Text");
    else
        changed("Text");
}

void ProgressBars::setTextEffect(int value)
{
    m_textEffect = value;
    changed("TextEffect");
}

void ProgressBars::setTextEffectColor(Colour c)
{
    m_textEffectColor = c;
    changed("TextEffectColor");
}

void ProgressBars::setTextForeColor(Colour c)
{
    m_textForeColor = c;
    changed("TextForeColor");
}

void ProgressBars::setTextFont(const form::FontRef &font)
{
    // A null font is replaced by a new one built from the widget's own font.
    m_textFont = font ? font : form::StdFont::create(this->font());
    watchFont();
    changed("TextFont");
}

void ProgressBars::setPBSCustomeColor1(Colour c)
{
    m_customColor1 = c;
    changed("PBSCustomeColor1");
}

void ProgressBars::setPBSCustomeColor2(Colour c)
{
    m_customColor2 = c;
    changed("PBSCustomeColor2");
}

void ProgressBars::changed(const char *name)
{
    // Every setter that changes pixels ends here: the host is told first, then the canvas is
    // marked stale.
    form::notifyPropertyChanged(m_host, *this, name);
    Redraw();
}

void ProgressBars::watchFont()
{
    // Dropping the old connection first stops a replaced font from still triggering redraws of
    // this control.
    disconnect(m_fontConnection);
    m_fontConnection = connect(m_textFont.data(), &form::StdFont::FontChanged, this,
                               [this](const QString &) { Redraw(); });
}

Colour ProgressBars::LightenColour(Colour c, int n)
{
    // Each channel gains n and is held to 0..255: a channel of 100 becomes 255 when lightened by
    // 180 and 150 when lightened by 50.
    auto up = [n](int channel) { return std::clamp(channel + n, 0, 255); };
    return rgb(up(gdi::redOf(c)), up(gdi::greenOf(c)), up(gdi::blueOf(c)));
}

Colour ProgressBars::GreyColour(Colour c)
{
    // The value is read as the signed 32-bit number it is stored as, so a system colour
    // (top bit set) is negative here and greys to black.
    const qint32 v = static_cast<qint32>(c);
    const int r = v & 0xFF;
    const int g = gdi::roundHalfEven((v & 0xFFFF) / 256.0);
    const int b = gdi::roundHalfEven(v / 65536.0);
    // The three parts are averaged and clamped to 0..255, and the result is used for all three
    // channels.
    const int level = std::clamp(gdi::roundHalfEven((r + g + b) / 3.0), 0, 255);
    return rgb(level, level, level);
}

bool ProgressBars::loadThemeColours(int theme, Colour bar, Colour background, ColourTable &table)
{
    Colour even[9];
    // Themes 1 to 9 come from the fixed table, and theme 10 is built from the bar and background
    // colours in four shades each. Any other theme returns false and leaves the table as it was.
    if (theme >= 1 && theme <= 9) {
        std::copy(std::begin(kThemes[theme - 1].c), std::end(kThemes[theme - 1].c), even);
    } else if (theme == 10) {
        const Colour b = background, f = bar;
        const Colour built[9] = {LightenColour(b, 180), LightenColour(b, 50), b, LightenColour(b, 80),
                                 LightenColour(f, 180), LightenColour(f, 50), f, LightenColour(f, 80), f};
        std::copy(std::begin(built), std::end(built), even);
    } else {
        return false;
    }
    // Each of the first eight colours fills two neighbouring slots; for example, slots 4 and 5
    // both hold colour 2. draw reads only the even slots and slot 16.
    for (int i = 0; i < 8; ++i) {
        table[2 * i] = even[i];
        table[2 * i + 1] = even[i];
    }
    table[16] = even[8];
    return true;
}

double ProgressBars::percentage() const
{
    // The share is measured from zero, not from m_min: value 25 with Max 200 gives 12.5.
    return 100.0 * m_value / m_max;
}

QString ProgressBars::barText() const
{
    switch (m_textStyle) {
    case 1:
        return QString::number(m_value);
    case 2:
        // The percentage goes through numberText: value 100 with Max 300 gives
        // "33.3333333333333%".
        return controls::numberText(percentage()) + QLatin1Char('%');
    case 3:
        return m_text;
    default:
        // Any other style gives empty text, which DrawBarText does not draw.
        return QString();
    }
}

void ProgressBars::GradientTwoColour(gdi::Canvas &ObjectHDC, int Direction, Colour StartColor,
                                     Colour EndColor, int Left, int Top, int Width, int Height)
{
    // Direction 0 fills horizontally and 1 vertically; any other value draws nothing.
    if (Direction != 0 && Direction != 1)
        return;
    ObjectHDC.gradientFill({Left, Top, Width, Height}, StartColor, EndColor,
                           Direction == 0 ? gdi::GradientDirection::Horizontal
                                          : gdi::GradientDirection::Vertical);
}

void ProgressBars::DrawGradientFourColour(gdi::Canvas &ObjectHDC, int Left, int Top, int Width,
                                          int Height, Colour TopLeftColour, Colour TopRightColour,
                                          Colour BottomLeftColour, Colour BottomRightColour)
{
    if (Width <= 0 || Height <= 0)
        return;
    // mix blends two colours channel by channel at fraction t, where 0 gives a and 1 gives b.
    auto mix = [](Colour a, Colour b, double t) {
        auto ch = [t](int x, int y) { return gdi::roundHalfEven(x + (y - x) * t); };
        return rgb(ch(gdi::redOf(a), gdi::redOf(b)), ch(gdi::greenOf(a), gdi::greenOf(b)),
                   ch(gdi::blueOf(a), gdi::blueOf(b)));
    };
    for (int row = 0; row < Height; ++row) {
        // Each row blends the left and right edge colours from top to bottom, and each pixel then
        // blends across the row, so the four corners get their colours exactly. A height or width
        // of 1 uses only the top or left colour.
        const double ty = Height > 1 ? double(row) / (Height - 1) : 0.0;
        const Colour left = mix(TopLeftColour, BottomLeftColour, ty);
        const Colour right = mix(TopRightColour, BottomRightColour, ty);
        for (int col = 0; col < Width; ++col) {
            const double tx = Width > 1 ? double(col) / (Width - 1) : 0.0;
            ObjectHDC.setPixel(Left + col, Top + row, mix(left, right, tx));
        }
    }
}

void ProgressBars::Redraw()
{
    // Only marks the canvas stale and schedules a paint, so several changes before the paint cost
    // a single draw.
    m_stale = true;
    update();
}

void ProgressBars::ensureDrawn() const
{
    // A pixel ratio that differs from the canvas forces a draw even when nothing is stale.
    if (m_stale || m_canvas.devicePixelRatio() != devicePixelRatioF()) // or shown on another screen
        draw();
}

const gdi::Region &ProgressBars::windowRegion() const
{
    // A hidden widget gets no resize event: the shape follows the size whenever it is read.
    const_cast<ProgressBars *>(this)->updateShape();
    return m_region;
}

void ProgressBars::updateShape()
{
    const gdi::Region region = gdi::Region::roundRect(0, 0, width(), height(), m_roundedValue, m_roundedValue);
    // setMask runs only when the region changed or no mask is set yet, so the repeated calls from
    // windowRegion and draw add no new mask work.
    if (region != m_region || mask().isEmpty()) {
        m_region = region;
        setMask(m_region.toQRegion());
    }
}

void ProgressBars::draw() const
{
    m_stale = false;
    // The shape is refreshed here too, since draw can run at a size the widget reached while
    // hidden.
    const_cast<ProgressBars *>(this)->updateShape();
    const int w = width();
    const int h = height();
    if (m_canvas.width() != w || m_canvas.height() != h)
        m_canvas.resize(w, h);
    m_canvas.setDevicePixelRatio(devicePixelRatioF());

    const double p = percentage();
    // Bar length in pixels along its axis uses the height for orientation 2 and the width
    // otherwise: 50% of a width of 200 gives 100.
    const int length = gdi::roundHalfEven((m_orientations == 2 ? h : w) * p / 100.0);

    // The table is loaded into m_colours on every draw, and an unknown theme keeps whatever was
    // loaded last. The greyed copy below leaves m_colours itself unchanged.
    loadThemeColours(m_theme, m_customColor1, m_customColor2, m_colours);
    ColourTable colours = m_colours;
    if (!m_enabled) {
        for (Colour &c : colours)
            c = GreyColour(c);
    }

    m_canvas.clear();
    const int halfW = gdi::roundHalfEven(w / 2.0);
    const int halfH = gdi::roundHalfEven(h / 2.0);
    // Orientation 1 splits the track into top and bottom halves with vertical gradients, and the
    // bar grows from the left. Orientation 2 uses left and right halves with horizontal gradients,
    // and the bar grows from the top. Other orientations draw only the outline and the text.
    if (m_orientations == 1) {
        GradientTwoColour(m_canvas, 1, colours[0], colours[2], 0, 0, w, halfH);
        GradientTwoColour(m_canvas, 1, colours[4], colours[6], 0, halfH, w, h);
        // A value below 1 shows the track alone.
        if (m_value >= 1) {
            GradientTwoColour(m_canvas, 1, colours[8], colours[10], 0, 0, length, halfH);
            GradientTwoColour(m_canvas, 1, colours[12], colours[14], 0, halfH, length, h);
        }
    } else if (m_orientations == 2) {
        GradientTwoColour(m_canvas, 0, colours[0], colours[2], 0, 0, halfW, h);
        GradientTwoColour(m_canvas, 0, colours[4], colours[6], halfW, 0, w, h);
        if (m_value >= 1) {
            GradientTwoColour(m_canvas, 0, colours[8], colours[10], 0, 0, halfW, length);
            GradientTwoColour(m_canvas, 0, colours[12], colours[14], halfW, 0, w, length);
        }
    }
    // The outline uses only the low three bytes of the theme's last colour.
    m_canvas.drawRoundRect({0, 0, w - 1, h - 1}, m_roundedValue, m_roundedValue,
                           colours[16] & 0xFFFFFFu);

    DrawBarText(barText(), m_textAlignment);
}

void ProgressBars::DrawBarText(const QString &text, int alignment) const
{
    // Effects outside 1..5 and empty text draw nothing; effect 1 draws just the plain text.
    if (m_textEffect < 1 || m_textEffect > 5 || text.isEmpty())
        return;
    Colour fore = m_textForeColor;
    Colour effect = m_textEffectColor;
    if (!m_enabled) {
        fore = GreyColour(fore);
        effect = GreyColour(effect);
    }
    // Greying is applied to the stored values before the platform translation.
    fore = drawable(fore);
    effect = drawable(effect);

    const QFont font = m_textFont->toQFont();
    const double tw = gdi::Canvas::textWidth(font, text);
    const double th = gdi::Canvas::textHeight(font);
    const double w = width();
    const double h = height();

    double x = 0, y = 0;
    // Alignment 1..9 reads as column, then row. Alignment 5 gives column 1, row 1, centred both
    // ways, and 3 gives column 0, row 2, bottom left. Any other value puts the text at (0, 0).
    if (alignment >= 1 && alignment <= 9) {
        const int column = (alignment - 1) / 3; // 0 left, 1 centre, 2 right
        const int row = (alignment - 1) % 3;    // 0 top, 1 middle, 2 bottom
        x = column == 0 ? 1 : column == 1 ? w / 2 - tw / 2 - 1 : w - tw - 3;
        y = row == 0 ? 0 : row == 1 ? h / 2 - th / 2 - 1 : h - th - 1;
    }
    const int ix = gdi::roundHalfEven(x);
    const int iy = gdi::roundHalfEven(y);

    auto put = [&](int dx, int dy, Colour c) { m_canvas.textOut(ix + dx, iy + dy, text, c, font); };
    // The effect copies go first and the fore-coloured text last, on top. Effect 2 puts the effect
    // colour up-left and grey down-right, and 3 puts the effect colour down-right and grey to the
    // left. Effect 4 outlines in four directions, and 5 adds one copy down-right.
    switch (m_textEffect) {
    case 2:
        put(-1, -1, effect);
        put(1, 1, kShadowGrey);
        break;
    case 3:
        put(1, 1, effect);
        put(-1, 0, kShadowGrey);
        break;
    case 4:
        put(1, 0, effect);
        put(-1, 0, effect);
        put(0, -1, effect);
        put(0, 1, effect);
        break;
    case 5:
        put(1, 1, effect);
        break;
    default:
        break;
    }
    put(0, 0, fore);
}

void ProgressBars::paintEvent(QPaintEvent *event)
{
    ensureDrawn();
    QPainter painter(this);
    const QImage &surface = m_canvas.surface();
    const qreal ratio = surface.devicePixelRatio();
    const QRect r = event->rect();
    // The source rectangle is scaled by the surface's ratio: at ratio 2, an exposed rect (10, 0,
    // 20, 5) reads surface pixels (20, 0, 40, 10).
    painter.drawImage(r, surface, QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
}

void ProgressBars::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mask follows the new size at once; the pixels follow on the next paint.
    updateShape();
    Redraw();
}

void ProgressBars::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only the widget's own state counts, not that of a disabled container.
    if (event->type() == QEvent::EnabledChange && testAttribute(Qt::WA_ForceDisabled) == m_enabled) {
        // WA_ForceDisabled is set only when this widget itself was disabled. When it equals
        // m_enabled the two disagree, as after a direct QWidget::setEnabled, so the property is
        // flipped to match.
        m_enabled = !m_enabled;
        changed("Enabled");
    }
}

void ProgressBars::InitProperties()
{
    // Fields are set directly, skipping the setters' clamping and notices, and one Redraw follows.
    m_max = 100;
    m_min = 0;
    m_value = 50;
    m_roundedValue = 5;
    m_enabled = true;
    QWidget::setEnabled(true);
    m_theme = 1;
    m_textStyle = 3;
    m_orientations = 1;
    m_text = QStringLiteral("R27K ProgressBar");
    m_textEffectColor = gdi::White;
    m_textEffect = 5;
    m_textAlignment = 5;
    m_textFont = form::StdFont::create(ambientFont());
    watchFont();
    m_textForeColor = gdi::Black;
    m_customColor2 = 0;
    m_customColor1 = 0;
    updateShape();
    Redraw();
}

const form::StoredProperties &ProgressBars::storedProperties()
{
    auto colour = [](Colour c) { return QVariant::fromValue<qint64>(c); };
    // Rows are {name, value read when absent, value of a new control}. Text and TextFont have
    // empty defaults, and WriteProperties handles them in its callback.
    static const form::StoredProperties table = {
        {"Orientations", 1, 1},
        {"Max", 100, 100},
        {"Min", 0, 0},
        {"Value", 50, 50},
        {"RoundedValue", 5, 5},
        {"Enabled", true, true},
        {"Theme", 1, 1},
        {"TextStyle", 1, 3},
        {"TextFont", QVariant(), QVariant()},
        {"TextForeColor", colour(0), colour(gdi::Black)},
        {"TextAlignment", 5, 5},
        {"Text", QVariant(), QVariant()},
        {"TextEffectColor", colour(kStoredEffectColour), colour(gdi::White)},
        {"TextEffect", 1, 5},
        {"PBSCustomeColor2", colour(0), colour(0)},
        {"PBSCustomeColor1", colour(0), colour(0)},
    };
    return table;
}

void ProgressBars::ReadProperties(const form::PropertyBag &bag)
{
    // absent looks up the read-when-absent column, so an absent TextStyle reads as 1 while a new
    // control gets 3.
    auto absent = [](const char *name) { return form::storedDefault(storedProperties(), name); };
    auto colourOf = [](const QVariant &v) { return Colour(v.toLongLong()); };
    const QFont ambient = ambientFont();
    // Each value goes through its own write, in this order (so Max is in place before Min and
    // Value are clamped); an unreadable value leaves its property as it was.
    bool ok = false;
    int i = bag.readInt(kMax, absent("Max").toInt(), &ok);
    if (ok)
        setMax(i);
    if (i = bag.readInt(kMin, absent("Min").toInt(), &ok); ok)
        setMin(i);
    if (i = bag.readInt(kValue, absent("Value").toInt(), &ok); ok)
        setValue(i);
    if (i = bag.readInt(kRoundedValue, absent("RoundedValue").toInt(), &ok); ok)
        setRoundedValue(i);
    if (const bool b = bag.readBool(kEnabled, absent("Enabled").toBool(), &ok); ok)
        setEnabled(b);
    if (i = bag.readInt(kTheme, absent("Theme").toInt(), &ok); ok)
        setTheme(i);
    if (i = bag.readInt(kTextStyle, absent("TextStyle").toInt(), &ok); ok)
        setTextStyle(i);
    if (i = bag.readInt(kOrientations, absent("Orientations").toInt(), &ok); ok)
        setOrientations(i);
    // When Text is absent, the control's object name is used.
    if (const QString s = bag.readString(kText, objectName(), &ok); ok)
        setText(s);
    if (const Colour c = bag.readColour(kTextEffectColor, colourOf(absent("TextEffectColor")), &ok); ok)
        setTextEffectColor(c);
    if (i = bag.readInt(kTextEffect, absent("TextEffect").toInt(), &ok); ok)
        setTextEffect(i);
    if (i = bag.readInt(kTextAlignment, absent("TextAlignment").toInt(), &ok); ok)
        setTextAlignment(i);
    if (const QFont f = bag.readFont(kTextFont, ambient, &ok); ok)
        setTextFont(form::StdFont::create(f));
    if (const Colour c = bag.readColour(kTextForeColor, colourOf(absent("TextForeColor")), &ok); ok)
        setTextForeColor(c);
    if (const Colour c = bag.readColour(kCustom2, colourOf(absent("PBSCustomeColor2")), &ok); ok)
        setPBSCustomeColor2(c);
    if (const Colour c = bag.readColour(kCustom1, colourOf(absent("PBSCustomeColor1")), &ok); ok)
        setPBSCustomeColor1(c);
}

void ProgressBars::WriteProperties(form::PropertyBag &bag) const
{
    // The callback writes TextFont against the ambient font, and any other name it receives as
    // Text against an empty string.
    form::writeStoredProperties(*this, storedProperties(), bag, [&](const char *name) {
        if (kTextFont == QLatin1String(name))
            bag.writeProperty(kTextFont, m_textFont->toQFont(), ambientFont());
        else
            bag.writeProperty(kText, m_text, QString());
    });
}

} // namespace controls
