/*
 * A container frame drawn off screen into m_canvas in one of the styles of kPresets: a plain box,
 * a header strip, a caption pill, a full-width header, a header with a grip, two kinds of tab, a
 * titled separator or a panel. Setters store the value, tell the host under the stored name and
 * redraw at once; setThemeColor does nothing when the theme is unchanged. While m_loading is set
 * (setStyle, InitProperties, ReadProperties) drawing is skipped, so a batch costs one drawing.
 * Redraw clears the canvas, has drawFigure paint the style's shape and return the caption
 * rectangle and icon row, places the icon and caption, then applies the window region as the mask.
 * paintEvent only copies the canvas to the screen.
 */
#include "ui/controls/qxframes.h"

#include "ui/form/controlfactory.h"
#include "ui/form/formhost.h"
#include "ui/form/inputcodes.h"
#include "ui/form/propertybag.h"
#include "ui/frame/titlebarpainter.h"
#include "ui/gdi/rounding.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using gdi::Colour;
using gdi::MixColors;
using gdi::rgb;
using gdi::roundHalfEven;

namespace controls {

namespace {

// Pixel layout constants for caption placement; the two twips minimums are turned into pixels with
// the host's scale in resizeEvent, and the light centres are passed unchanged as the last argument
// of DrawGradientInRectangle.
constexpr int kSideMargin = 15;
constexpr int kCaptionPadding = 6;
constexpr int kLineGap = 3;
constexpr double kMinWidthTwips = 700;
constexpr double kMinHeightTwips = 400;
constexpr double kLightCentre = 2.01;
constexpr double kPanelLightCentre = 2.03;

// System colour codes; like every stored colour they go through plain() before being drawn.
constexpr Colour kInactiveBorder = 0x8000000Bu;
constexpr Colour k3DLight = 0x80000016u;
constexpr Colour k3DDarkShadow = 0x80000015u;

// Setters and ReadProperties pass each colour through here, so the fields hold what
// gdi::DrawableColour returns rather than the value that was written.
Colour plain(Colour c)
{
    return gdi::DrawableColour(c);
}

// One row of kPresets: caption text colour, frame outline, caption box fill and caption alignment.
struct Preset {
    Colour text, frame, textBox;
    int alignment;
};

// Per style: caption colour, outline, caption box, caption alignment (the rest is in setStyle).
constexpr Preset kPresets[qxFrames::StyleCount] = {
    {rgb(3, 54, 207), rgb(195, 195, 195), gdi::White, 0},
    {gdi::Black, gdi::Black, gdi::White, 2},
    {gdi::Black, rgb(106, 106, 106), rgb(240, 239, 176), 2},
    {gdi::Black, gdi::Black, rgb(240, 239, 176), 2},
    {gdi::Black, gdi::Black, gdi::White, 2},
    {gdi::White, rgb(192, 0, 0), rgb(192, 0, 0), 0},
    {gdi::White, rgb(0, 0, 166), rgb(0, 0, 166), 0},
    {rgb(3, 54, 207), rgb(195, 195, 195), gdi::White, 0},
    {gdi::Black, gdi::Black, gdi::White, 2},
};

// Returns a grey copy for the disabled look, with luminance weights 0.30, 0.59 and 0.11 and alpha
// kept; pure red (255, 0, 0) gives 76.5, which roundHalfEven makes 76. The image is converted to
// ARGB32 first so each scan line can be read as QRgb values.
QImage greyed(const QImage &picture)
{
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            const int g = roundHalfEven(0.30 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p));
            line[x] = qRgba(g, g, g, qAlpha(p));
        }
    }
    return out;
}

} // namespace

// Entries are {name, read when absent, newly placed}; colours are held as qint64, and the entries
// whose defaults depend on the host or the control (BackColor, FillColor, Caption, Font) are left
// empty. HeaderStyle is the one entry whose two defaults differ: 0 when absent, 1 when newly
// placed, matching ReadProperties and InitProperties.
const form::StoredProperties &qxFrames::storedProperties()
{
    auto colour = [](Colour c) { return QVariant::fromValue<qint64>(c); };
    static const form::StoredProperties table = {
        {"FrameColor", colour(0), colour(0)},
        {"BackColor", QVariant(), QVariant()},
        {"FillColor", QVariant(), QVariant()},
        {"TextBoxColor", colour(gdi::White), colour(gdi::White)},
        {"TxtBoxShadow", 0, 0},
        {"Style", 1, 1},
        {"RoundedCorner", true, true},
        {"Enabled", true, true},
        {"RoundedCornerTxtBox", false, false},
        {"Caption", QVariant(), QVariant()},
        {"TextBoxHeight", 22, 22},
        {"TextColor", colour(0), colour(0)},
        {"Alignment", 2, 2},
        {"IconAlignment", 0, 0},
        {"Font", QVariant(), QVariant()},
        {"Picture", QImage(), QImage()},
        {"IconSize", 16, 16},
        {"ThemeColor", 0, 0},
        {"ColorFrom", colour(0x9E9EFF), colour(0x9E9EFF)},
        {"ColorTo", colour(0xF0F0FF), colour(0xF0F0FF)},
        {"HeaderStyle", 0, 1},
        {"GradientHeaderStyle", 0, 0},
    };
    return table;
}

// The triple is {middle, light, dark}: computeTriple fills it from ColorFrom, ColorTo and
// FrameColor for theme 5, in that order. Theme 1 and every value other than 0, 2, 3 and 4 fall to
// the default triple.
qxFrames::ThemeTriple qxFrames::themeTriple(int theme)
{
    switch (theme) {
    case 0: return {rgb(129, 169, 226), rgb(221, 236, 254), rgb(0, 0, 128)};
    case 2: return {rgb(181, 197, 143), rgb(247, 249, 225), rgb(63, 93, 56)};
    case 3: return {rgb(194, 194, 171), rgb(248, 248, 242), rgb(145, 145, 115)};
    case 4: return {rgb(217, 172, 1), rgb(255, 239, 165), rgb(117, 91, 30)};
    default: return {rgb(153, 151, 180), rgb(244, 244, 251), rgb(75, 75, 111)};
    }
}

// The whole widget is painted from the canvas, so Qt need not clear it first; mouse tracking lets
// MouseMove fire with no button held. Back and fill colours start as the host's ambient back
// colour.
qxFrames::qxFrames(form::FormHost *host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_backColor = m_fillColor = hostBackColor();
    m_font = form::StdFont::create(form::ambientFontOf(host, *this));
    computeTriple();
    applyBackground();
}

void qxFrames::registerType(form::ControlFactory &factory)
{
    factory.registerControl<qxFrames>(QStringLiteral("qxFrames"));
}

// The host's ambient back colour, or the system button face when there is no host, made drawable
// by plain().
Colour qxFrames::hostBackColor() const
{
    return plain(m_host ? m_host->ambientBackColor() : gdi::SysButtonFace);
}

void qxFrames::changed(const char *storedName)
{
    form::notifyPropertyChanged(m_host, *this, storedName);
}

// Every setter but setThemeColor ends here, so the host hears of the change before the frame is
// redrawn; while m_loading is set the redraw is skipped but the notice is still sent.
void qxFrames::changedAndRedraw(const char *storedName)
{
    changed(storedName);
    Redraw();
}

// Must follow any change of the theme. For the custom theme 5 the colour setters patch one field
// of m_triple themselves, so they need not call this.
void qxFrames::computeTriple()
{
    if (m_themeColor == 5)
        m_triple = {m_colorFrom, m_colorTo, m_frameColor};
    else
        m_triple = themeTriple(m_themeColor);
}

// Keeps the palette's Window colour equal to BackColor, the colour Redraw clears the canvas with.
void qxFrames::applyBackground()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, gdi::toQColor(m_backColor));
    setPalette(pal);
}

// ---------------------------------------------------------------- properties

void qxFrames::setFrameColor(Colour c)
{
    // With the custom theme the frame colour is also the triple's dark colour, so the outline
    // follows it at once.
    m_frameColor = plain(c);
    if (m_themeColor == 5)
        m_triple.dark = m_frameColor;
    changedAndRedraw("FrameColor");
}

void qxFrames::setBackColor(Colour c)
{
    m_backColor = plain(c);
    applyBackground();
    changedAndRedraw("BackColor");
}

void qxFrames::setFillColor(Colour c)
{
    m_fillColor = plain(c);
    changedAndRedraw("FillColor");
}

void qxFrames::setTextBoxColor(Colour c)
{
    m_textBoxColor = plain(c);
    changedAndRedraw("TextBoxColor");
}

void qxFrames::setTxtBoxShadow(int on)
{
    m_txtBoxShadow = on;
    changedAndRedraw("TxtBoxShadow");
}

// Applies the style's preset and stores the style with one drawing. m_loading is saved and
// restored rather than cleared, so a call made during another batch does not end it. Each preset
// setter still notifies the host of its own property.
void qxFrames::setStyle(int style)
{
    const bool old = m_loading;
    m_loading = true; // one drawing for the preset and the style
    // Out-of-range styles are stored as given without a preset and draw only the cleared
    // background (drawFigure returns an empty rectangle).
    if (style >= 0 && style < StyleCount) {
        const Preset &p = kPresets[style];
        setTextColor(p.text);
        setFrameColor(p.frame);
        setTextBoxColor(p.textBox);
        // Every style resets the caption box height to 22 pixels.
        setTextBoxHeight(22);
        setAlignment(p.alignment);
        switch (style) {
        case ClassicBox:
        case Tab:
        case FolderTab:
        case TitledSeparator:
            setBackColor(hostBackColor());
            setFillColor(hostBackColor());
            break;
        case HeaderStrip:
            // setThemeColor returns early when the theme is already 0, so then nothing is notified
            // for ThemeColor.
            setThemeColor(0);
            break;
        case CaptionPill:
            setRoundedCornerTxtBox(true);
            setBackColor(hostBackColor());
            setFillColor(hostBackColor());
            break;
        case FullWidthHeader:
            setRoundedCorner(true);
            setRoundedCornerTxtBox(false);
            // FullWidthHeader gets a pale yellow body (255, 255, 224) and a flat caption box, as
            // HeaderStyle is 0.
            setFillColor(rgb(255, 255, 224));
            setGradientHeaderStyle(Horizontal);
            setHeaderStyle(0);
            break;
        case HeaderWithGrip:
            setThemeColor(0);
            setGradientHeaderStyle(Vertical);
            setHeaderStyle(0);
            break;
        case Panel:
            setThemeColor(0);
            setGradientHeaderStyle(VerticalCylinder);
            setHeaderStyle(1);
            break;
        default:
            break;
        }
    }
    m_style = style;
    m_loading = old;
    changedAndRedraw("Style");
}

void qxFrames::setRoundedCorner(bool on)
{
    m_roundedCorner = on;
    changedAndRedraw("RoundedCorner");
}

// Passes the state on with QWidget::setEnabled to direct child widgets only; Qt hands it on to
// their descendants. The frame's own drawing switches to the grey colours of workingColours.
void qxFrames::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Widgets without an enabled state do not exist in Qt; every child takes it.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setEnabled(enabled);
    changedAndRedraw("Enabled");
}

void qxFrames::setRoundedCornerTxtBox(bool on)
{
    m_roundedCornerTxtBox = on;
    changedAndRedraw("RoundedCornerTxtBox");
}

void qxFrames::setCaption(const QString &caption)
{
    m_caption = caption;
    changedAndRedraw("Caption");
}

void qxFrames::setTextBoxHeight(int height)
{
    // Kept in 16 bits, as IconSize is; values beyond the qint16 range do not survive.
    m_textBoxHeight = static_cast<qint16>(height);
    changedAndRedraw("TextBoxHeight");
}

void qxFrames::setTextColor(Colour c)
{
    m_textColor = plain(c);
    changedAndRedraw("TextColor");
}

void qxFrames::setAlignment(int alignment)
{
    m_alignment = alignment;
    changedAndRedraw("Alignment");
}

void qxFrames::setIconAlignment(int alignment)
{
    m_iconAlignment = alignment;
    changedAndRedraw("IconAlignment");
}

void qxFrames::setFont(const form::FontRef &font)
{
    // A null font is replaced by a new font object made from the ambient font. The old connection
    // is dropped before the new one is made, so only the current font object's FontChanged
    // triggers a redraw.
    m_font = font ? font : form::StdFont::create(form::ambientFontOf(m_host, *this));
    disconnect(m_fontConnection);
    m_fontConnection = connect(m_font.data(), &form::StdFont::FontChanged, this, [this](const QString &) { Redraw(); });
    changedAndRedraw("Font");
}

void qxFrames::setPicture(const QImage &picture)
{
    m_picture = picture;
    changedAndRedraw("Picture");
}

void qxFrames::setIconSize(int size)
{
    m_iconSize = static_cast<qint16>(size);
    changedAndRedraw("IconSize");
}

void qxFrames::setThemeColor(int theme)
{
    // Returning early also skips computeTriple, the host notice and the redraw.
    if (theme == m_themeColor)
        return;
    m_themeColor = theme;
    computeTriple();
    changedAndRedraw("ThemeColor");
}

void qxFrames::setColorFrom(Colour c)
{
    m_colorFrom = plain(c);
    if (m_themeColor == 5)
        m_triple.middle = m_colorFrom;
    changedAndRedraw("ColorFrom");
}

void qxFrames::setColorTo(Colour c)
{
    m_colorTo = plain(c);
    if (m_themeColor == 5)
        m_triple.light = m_colorTo;
    changedAndRedraw("ColorTo");
}

void qxFrames::setHeaderStyle(int style)
{
    m_headerStyle = style;
    changedAndRedraw("HeaderStyle");
}

void qxFrames::setGradientHeaderStyle(int direction)
{
    m_gradientHeaderStyle = direction;
    changedAndRedraw("GradientHeaderStyle");
}

// ---------------------------------------------------------------- stored form

void qxFrames::InitProperties()
{
    // Fields are written directly rather than through setters, so the host gets no change notices;
    // m_loading is cleared before the single Redraw at the end. The caption starts as the
    // control's objectName.
    m_loading = true;
    m_frameColor = 0;
    m_backColor = m_fillColor = hostBackColor();
    m_textBoxColor = gdi::White;
    m_txtBoxShadow = 0;
    m_style = HeaderStrip;
    m_roundedCorner = true;
    m_enabled = true;
    m_roundedCornerTxtBox = false;
    m_caption = objectName();
    m_textBoxHeight = 22;
    m_textColor = 0;
    m_alignment = AlignCentre;
    m_iconAlignment = 0;
    m_font = form::StdFont::create(form::ambientFontOf(m_host, *this));
    m_picture = QImage();
    m_iconSize = 16;
    m_themeColor = 0;
    m_colorFrom = 0x9E9EFF;
    m_colorTo = 0xF0F0FF;
    m_headerStyle = 1;
    m_gradientHeaderStyle = 0;
    computeTriple();
    applyBackground();
    m_loading = false;
    Redraw();
}

void qxFrames::ReadProperties(const form::PropertyBag &bag)
{
    // Fields are written directly, so setStyle's presets never run and the host is not notified. A
    // missing BackColor or FillColor takes the host's current back colour.
    m_loading = true;
    // Stored values are taken as they are: the preset of a stored style must not overwrite the
    // colours stored with it.
    m_frameColor = plain(bag.readColour(QStringLiteral("FrameColor"), 0));
    m_backColor = plain(bag.readColour(QStringLiteral("BackColor"), hostBackColor()));
    m_fillColor = plain(bag.readColour(QStringLiteral("FillColor"), hostBackColor()));
    m_textBoxColor = plain(bag.readColour(QStringLiteral("TextBoxColor"), gdi::White));
    m_txtBoxShadow = bag.readInt(QStringLiteral("TxtBoxShadow"), 0);
    m_style = bag.readInt(QStringLiteral("Style"), HeaderStrip);
    m_roundedCorner = bag.readBool(QStringLiteral("RoundedCorner"), true);
    m_roundedCornerTxtBox = bag.readBool(QStringLiteral("RoundedCornerTxtBox"), false);
    m_caption = bag.readString(QStringLiteral("Caption"), objectName());
    m_textBoxHeight = static_cast<qint16>(bag.readInt(QStringLiteral("TextBoxHeight"), 22));
    m_textColor = plain(bag.readColour(QStringLiteral("TextColor"), 0));
    m_alignment = bag.readInt(QStringLiteral("Alignment"), AlignCentre);
    m_iconAlignment = bag.readInt(QStringLiteral("IconAlignment"), 0);
    // Read into a local: only family, point size, bold and italic are copied into the new font
    // object below.
    const QFont font = bag.readFont(QStringLiteral("Font"), form::ambientFontOf(m_host, *this));
    m_picture = bag.readPicture(QStringLiteral("Picture"));
    m_iconSize = static_cast<qint16>(bag.readInt(QStringLiteral("IconSize"), 16));
    m_themeColor = bag.readInt(QStringLiteral("ThemeColor"), 0);
    m_colorFrom = plain(bag.readColour(QStringLiteral("ColorFrom"), 0x9E9EFF));
    m_colorTo = plain(bag.readColour(QStringLiteral("ColorTo"), 0xF0F0FF));
    m_headerStyle = bag.readInt(QStringLiteral("HeaderStyle"), 0);
    m_gradientHeaderStyle = bag.readInt(QStringLiteral("GradientHeaderStyle"), 0);
    applyBackground();
    m_loading = false;
    // Enabled last: it reaches the controls inside, which exist once the form has made them.
    m_enabled = bag.readBool(QStringLiteral("Enabled"), true);
    // The control's own copy of the font: name, size, bold and italic.
    QFont own(font.family());
    own.setPointSizeF(font.pointSizeF());
    own.setBold(font.bold());
    own.setItalic(font.italic());
    m_font = form::StdFont::create(own);
    // Run after ThemeColor, ColorFrom, ColorTo and FrameColor have all been read, since the custom
    // theme takes its triple from them.
    computeTriple();
    Redraw();
}

void qxFrames::WriteProperties(form::PropertyBag &bag) const
{
    // BackColor and FillColor have the host's current back colour as their default. The picture is
    // written only when one is set.
    const Colour host = hostBackColor();
    bag.writeColour(QStringLiteral("FrameColor"), m_frameColor, 0);
    bag.writeColour(QStringLiteral("BackColor"), m_backColor, host);
    bag.writeColour(QStringLiteral("FillColor"), m_fillColor, host);
    bag.writeColour(QStringLiteral("TextBoxColor"), m_textBoxColor, gdi::White);
    bag.writeProperty(QStringLiteral("TxtBoxShadow"), m_txtBoxShadow, 0);
    bag.writeProperty(QStringLiteral("Style"), m_style, 1);
    bag.writeProperty(QStringLiteral("RoundedCorner"), m_roundedCorner, true);
    bag.writeProperty(QStringLiteral("Enabled"), m_enabled, true);
    bag.writeProperty(QStringLiteral("RoundedCornerTxtBox"), m_roundedCornerTxtBox, false);
    bag.writeProperty(QStringLiteral("Caption"), m_caption, objectName());
    bag.writeProperty(QStringLiteral("TextBoxHeight"), m_textBoxHeight, 22);
    bag.writeColour(QStringLiteral("TextColor"), m_textColor, 0);
    bag.writeProperty(QStringLiteral("Alignment"), m_alignment, 2);
    bag.writeProperty(QStringLiteral("IconAlignment"), m_iconAlignment, 0);
    bag.writeProperty(QStringLiteral("Font"), m_font->toQFont(), form::ambientFontOf(m_host, *this));
    if (!m_picture.isNull())
        bag.writeProperty(QStringLiteral("Picture"), m_picture);
    bag.writeProperty(QStringLiteral("IconSize"), m_iconSize, 16);
    bag.writeProperty(QStringLiteral("ThemeColor"), m_themeColor, 0);
    bag.writeColour(QStringLiteral("ColorFrom"), m_colorFrom, 0x9E9EFF);
    bag.writeColour(QStringLiteral("ColorTo"), m_colorTo, 0xF0F0FF);
    bag.writeProperty(QStringLiteral("HeaderStyle"), m_headerStyle, 0);
    bag.writeProperty(QStringLiteral("GradientHeaderStyle"), m_gradientHeaderStyle, 0);
}

// ---------------------------------------------------------------- drawing

qxFrames::WorkingColours qxFrames::workingColours() const
{
    // When enabled, the stored colours and the theme triple are used. When disabled, system
    // colours replace all seven, with light and middle both the button face, so the header
    // gradients become one flat colour.
    if (m_enabled)
        return {m_frameColor, m_textBoxColor, m_fillColor, m_triple.light, m_triple.middle, m_triple.dark, m_textColor};
    const Colour face = plain(gdi::SysButtonFace);
    return {plain(kInactiveBorder), plain(k3DLight), hostBackColor(), face, face, plain(kInactiveBorder),
            plain(gdi::SysGrayText)};
}

QFont qxFrames::captionFont() const
{
    return m_font->toQFont();
}

// Left and right alignment map to the matching flag and any other value to centred. Text is always
// centred vertically, and only the Panel style breaks words.
unsigned qxFrames::textFormat() const
{
    unsigned horizontal = gdi::DtCenter;
    if (m_alignment == AlignLeft)
        horizontal = gdi::DtLeft;
    else if (m_alignment == AlignRight)
        horizontal = gdi::DtRight;
    const unsigned lines = m_style == Panel ? unsigned(gdi::DtWordBreak) : unsigned(gdi::DtSingleLine);
    return lines | gdi::DtVCenter | horizontal;
}

void qxFrames::box(const gdi::Rect &r, int diameter, Colour fill, Colour outline)
{
    // The platform's RoundRect and Rectangle: right and bottom are the first column and row
    // outside the figure.
    if (diameter > 0)
        m_canvas.drawRoundRect(r, diameter, diameter, outline, fill);
    else
        m_canvas.drawRectangle(r, outline, fill);
}

// Corners of 10 pixels diameter when RoundedCorner is set, square otherwise.
void qxFrames::body(const gdi::Rect &r, Colour fill, Colour outline)
{
    box(r, m_roundedCorner ? 10 : 0, fill, outline);
}

// X of the caption opening for caption width W and surface width SW. For SW = 200 and W = 60: left
// gives 15, right gives 200 - 60 - 15 - 6 - 1 = 118, centre gives (199 - 60) / 2 = 69 by integer
// division.
int qxFrames::captionX(int W, int SW) const
{
    switch (m_alignment) {
    case AlignLeft: return kSideMargin;
    case AlignRight: return SW - W - kSideMargin - kCaptionPadding - 1;
    default: return (SW - 1 - W) / 2;
    }
}

void qxFrames::Redraw()
{
    // Skipped inside a batch; the batch ends with its own Redraw.
    if (m_loading)
        return;
    const int SW = width(), SH = height();
    // The canvas follows the widget's size. The region is reset to the full rectangle because only
    // Panel narrows it, and the caption rectangle, drawn text and icon position are reset so they
    // describe this drawing alone.
    if (m_canvas.width() != SW || m_canvas.height() != SH)
        m_canvas.resize(SW, SH);
    m_region = gdi::Region::rect(0, 0, SW, SH);
    m_canvas.setBackColor(m_backColor);
    m_canvas.clear();
    m_captionRect = {};
    m_drawnCaption.clear();
    m_iconPos = QPoint(-1, -1);

    const QFont font = captionFont();
    int W = 0, Ht = 0;
    // An empty caption leaves W and Ht at 0; Tab then takes its minimum width of 100.
    if (!m_caption.isEmpty()) {
        W = gdi::Canvas::textWidth(font, m_caption);
        Ht = gdi::Canvas::textHeight(font);
    }
    const WorkingColours c = workingColours();
    int iconY = -1;
    gdi::Rect r = drawFigure(c, W, Ht, &iconY);

    // Box, Tab and FolderTab never show the picture, nor does an out-of-range style. Where an icon
    // is drawn, the caption rectangle gives up the icon size plus padding on the icon's side, and
    // on both sides when centred so the text stays centred: with IconSize 16 the shift is 22.
    const bool iconStyle = m_style != ClassicBox && m_style != Tab && m_style != FolderTab;
    if (!m_picture.isNull() && iconStyle && m_style >= 0 && m_style < StyleCount) {
        const int inset = m_style == CaptionPill ? 27 : kCaptionPadding;
        const int shift = m_iconSize + kCaptionPadding;
        int x = inset;
        // lineCaption has already widened the separator's opening by the icon, so the icon takes
        // that extra room.
        if (m_style == TitledSeparator) {
            // Beside the caption in the line's opening.
            if (m_iconAlignment == 0) {
                x = r.left;
                r.left += shift;
            } else {
                x = r.right - m_iconSize;
                r.right -= shift;
            }
        } else if (m_style == Panel) {
            x = (SW - m_iconSize) / 2;
        } else if (m_iconAlignment == 0) {
            r.left += shift;
            if (m_alignment == AlignCentre)
                r.right -= shift;
        } else {
            x = SW - inset - m_iconSize;
            r.right -= shift;
            if (m_alignment == AlignCentre)
                r.left += shift;
        }
        // Styles that set no icon row use row 3.
        drawIcon(x, iconY < 0 ? 3 : iconY);
    }
    if (!m_caption.isEmpty())
        drawCaption(c, r);

    // Done last because the Panel style may have cut the region to rounded corners.
    setMask(m_region.toQRegion());
    update();
}

// Paints the style's shape and returns the rectangle the caption is drawn in. Most styles also set
// *iconY, which stays -1 for Box, Tab and FolderTab.
gdi::Rect qxFrames::drawFigure(const WorkingColours &c, int W, int Ht, int *iconY)
{
    frame::TitleBarPainter paint(m_canvas);
    const int SW = width(), SH = height();
    const int TBH = m_textBoxHeight;
    const int gradient = m_gradientHeaderStyle;
    const Colour bandTop = MixColors(c.middle, gdi::White), bandBottom = MixColors(c.light, gdi::White);
    // Lower light band from top down to 80% of the height: for SH = 200 it ends at 200 - 40 = 160,
    // and it is skipped when there is no room.
    auto band = [&](int top) {
        const int bottom = SH - roundHalfEven(0.2 * SH);
        if (bottom > top)
            paint.DrawGradientInRectangle(bandBottom, bandTop, 1, top, SW - 2, bottom - top, 0, false, 0, kLightCentre);
    };
    // The caption of the plain box and the separator: on the top line, the line opened behind it.
    auto lineCaption = [&](int y0, int lines) {
        // The separator's icon stands in the opening too, left or right of the text.
        const int icon = m_style == TitledSeparator && !m_picture.isNull() ? m_iconSize + kCaptionPadding : 0;
        // The opening is capped so it stays inside the side margins: for SW = 200, at most 200 -
        // 30 - 6 - 1 = 163. It is cut by redrawing the outline's rows in the body colour, and the
        // caption sits kLineGap to the right of where the cut starts.
        W = std::min(W + icon, std::max(0, SW - 2 * kSideMargin - kCaptionPadding - 1));
        const int x = captionX(W, SW);
        for (int i = 0; i < lines; ++i)
            paint.APILineEx(x, y0 + i, x + W + kCaptionPadding, y0 + i, c.bodyFill);
        return gdi::Rect{x + kLineGap, 0, x + W + kLineGap, Ht};
    };

    switch (m_style) {
    case ClassicBox: {
        // The top edge runs through the middle of the caption's height: Ht = 15 gives 7.5, which
        // rounds half to even to 8.
        const int y0 = roundHalfEven(Ht / 2.0);
        body({0, y0, SW - 1, SH - 1}, c.bodyFill, c.outline);
        return lineCaption(y0, 1);
    }
    case HeaderStrip: {
        // From top to bottom: a thin cylinder strip, the header (a gradient when HeaderStyle is 1,
        // else a flat outlined box), a second strip, then the light band. The outline is the
        // theme's dark colour unless the theme is custom.
        const int y0 = roundHalfEven(TBH / 2.0);
        const Colour outline = m_themeColor == 5 ? c.outline : c.dark;
        body({0, y0, SW - 1, SH - 1}, MixColors(c.middle, gdi::White), outline);
        paint.DrawGradientInRectangle(c.light, c.middle, 0, 0, SW - 2, kLineGap, VerticalCylinder, true, c.dark, kLightCentre);
        if (m_headerStyle == 1) {
            paint.DrawGradientInRectangle(c.middle, c.light, 0, kLineGap, SW - 2, TBH, gradient, true, c.dark, kLightCentre);
        } else {
            m_canvas.fillRect(gdi::Rect::fromSize(0, kLineGap, SW - 2, TBH), c.bodyFill);
            paint.ApiRectangle(0, kLineGap, SW - 2, TBH, c.outline);
        }
        paint.DrawGradientInRectangle(c.light, c.middle, 0, kLineGap + TBH, SW - 2, kLineGap, VerticalCylinder, true,
                                      c.dark, kLightCentre);
        band(2 * kLineGap + TBH + 1);
        *iconY = std::max(5, (2 * kLineGap + TBH - m_iconSize) / 2);
        return {6, 4, SW - 8, TBH + 2};
    }
    case CaptionPill: {
        const int y0 = roundHalfEven(TBH / 2.0);
        body({0, y0, SW - 1, SH - 1}, c.bodyFill, c.outline);
        const gdi::Rect pill{kSideMargin, 0, SW - 16, TBH};
        // A diameter equal to the box height gives the rounded pill semicircular ends.
        const int d = m_roundedCornerTxtBox ? TBH : 0;
        // The shadow is drawn first, 2 pixels down and right, so the pill covers all but its
        // offset edge.
        if (m_txtBoxShadow == 1) {
            const Colour shadow = MixColors(c.bodyFill, rgb(167, 167, 167));
            box({pill.left + 2, pill.top + 2, pill.right + 2, pill.bottom + 2}, d, shadow, shadow);
        }
        if (m_headerStyle == 1)
            paint.DrawGradientInRectangle(c.middle, c.light, kSideMargin, 0, SW - 2 - 30, TBH, gradient, true, c.outline,
                                          kLightCentre);
        else
            box(pill, d, c.captionFill, c.outline);
        *iconY = (TBH - m_iconSize) / 2;
        return {kSideMargin + 9, 0, SW - 1 - kSideMargin - 9, TBH - 1};
    }
    case FullWidthHeader: {
        const int y0 = roundHalfEven(TBH / 2.0);
        body({0, y0, SW - 1, SH - 1}, c.bodyFill, c.outline);
        if (m_headerStyle == 1)
            paint.DrawGradientInRectangle(c.middle, c.light, 0, 0, SW - 2, TBH - 1, gradient, true, c.outline, kLightCentre);
        else
            box({0, 0, SW - 1, TBH}, m_roundedCornerTxtBox ? 10 : 0, c.captionFill, c.outline);
        *iconY = (TBH - m_iconSize) / 2;
        return {6, 0, SW - 6, TBH};
    }
    case HeaderWithGrip: {
        const Colour outline = m_themeColor == 5 ? c.outline : c.dark;
        body({0, 0, SW - 1, SH - 1}, MixColors(c.middle, gdi::White), outline);
        paint.DrawGradientInRectangle(gdi::White, c.middle, 0, 0, SW - 2, 6, Vertical, true, c.dark, kLightCentre);
        // The grip band under a 6-pixel top gradient; the header starts below it at row 6.
        paint.PaintShpInBar(gdi::White, MixColors(gdi::Black, c.middle), 6, SW);
        if (m_headerStyle == 1 || !m_enabled)
            paint.DrawGradientInRectangle(c.middle, c.light, 0, 6, SW - 2, TBH, gradient, true, c.dark, kLightCentre);
        else
            paint.APILineEx(0, TBH + 7, SW - 1, TBH + 7, c.dark);
        band(2 * kLineGap + 1 + TBH + 1);
        *iconY = std::max(8, 6 + (TBH - m_iconSize) / 2);
        return {6, 8, SW - 7, TBH + 6};
    }
    case Tab:
    case FolderTab: {
        // b is the tab width, at least 100; e is the tab height, the caption height plus 5. W = 60
        // and Ht = 15 give b = 100 and e = 20.
        const int b = std::max(W + 10, 100), e = Ht + 5;
        if (m_style == Tab) {
            body({0, 0, SW - 1, SH - 1}, c.bodyFill, c.bodyFill);
            // The filled tab is clipped to the body's rounded shape so it cannot spill past the
            // top-left corner.
            const gdi::Region inside = gdi::Region::roundRect(0, 0, SW, SH, m_roundedCorner ? 10 : 0, m_roundedCorner ? 10 : 0);
            m_canvas.setClipRegion(inside);
            m_canvas.drawPolygon({QPoint(0, 0), QPoint(0, e), QPoint(b, e), QPoint(b + e / 2, 0)}, std::nullopt,
                                 c.captionFill);
            m_canvas.clearClip();
            paint.APILineEx(0, e, b, e, c.outline);
            paint.APILineEx(b, e, b + e / 2, 0, c.outline);
            // The body's outline last, over the tab's corner.
            m_canvas.drawRoundRect({0, 0, SW - 1, SH - 1}, m_roundedCorner ? 10 : 0, m_roundedCorner ? 10 : 0,
                                   c.outline);
            return {5, 0, b, e};
        }
        // The folder tab spans 90% of b and 130% of e: b = 100 and e = 20 give 90 and 26.
        const int tabRight = roundHalfEven(0.9 * b), tabBottom = roundHalfEven(1.3 * e);
        const int d = m_roundedCorner ? 10 : 0;
        // The body: outline only, from the tab's foot down.
        m_canvas.drawRoundRect({0, e, SW - 1, SH - 1}, d, d, c.outline);
        m_canvas.drawPolygon({QPoint(0, e / 2), QPoint(tabRight, e / 2), QPoint(b, e), QPoint(0, e)}, std::nullopt,
                             c.captionFill);
        box({0, 0, tabRight, tabBottom}, d, c.captionFill, c.outline);
        // Blends the tab into the body: the tab's foot has no outline.
        m_canvas.fillRect({1, e, tabRight, tabBottom + 1}, c.captionFill);
        m_canvas.fillRect({roundHalfEven(0.9 * b - 5), e + 1, roundHalfEven(0.9 * b + 3), tabBottom}, c.captionFill);
        paint.APILineEx(tabRight, e / 2 + 3, b, e, c.outline);
        paint.APILineEx(b, e, SW - 1 - d / 2, e, c.outline);
        // The body's top-left corner squared off under the tab.
        paint.APILineEx(0, e, 0, e + 10, c.outline);
        paint.APILineEx(0, tabBottom, 0, SH - d / 2, c.outline);
        return {5, 0, tabRight - 2, e};
    }
    case TitledSeparator: {
        const int y0 = roundHalfEven(Ht / 2.0);
        // A dark line over a white one gives the etched rule; disabled, the dark line takes the
        // grey text colour.
        paint.APILineEx(0, y0, SW, y0, m_enabled ? plain(k3DDarkShadow) : plain(gdi::SysGrayText));
        paint.APILineEx(0, y0 + 1, SW, y0 + 1, gdi::White);
        *iconY = y0 - m_iconSize / 2;
        return lineCaption(y0, 2);
    }
    case Panel: {
        // With rounded corners the window region is cut to a rounded rectangle, so the mask hides
        // the corners outside the outline.
        const int d = m_roundedCorner ? 9 : 0;
        if (d > 0)
            m_region = m_region.intersected(gdi::Region::roundRect(0, 0, SW, SH, d, d));
        if (m_headerStyle == 1)
            paint.DrawGradientInRectangle(c.middle, c.light, 0, 0, SW, SH, gradient, false, 0, kPanelLightCentre);
        else
            m_canvas.fillRect({0, 0, SW, SH}, c.bodyFill);
        // The theme's dark outline is used only with the gradient header of a fixed theme.
        const Colour outline = (m_themeColor == 5 || m_headerStyle == 0) ? c.outline : c.dark;
        m_canvas.drawRoundRect({0, 0, SW - 1, SH - 1}, d, d, outline);
        if (d > 0) {
            // Softened corners: the pixel inside each corner takes half the outline.
            for (const QPoint p : {QPoint(1, 1), QPoint(SW - 2, 1), QPoint(1, SH - 2), QPoint(SW - 2, SH - 2)})
                m_canvas.setPixel(p.x(), p.y(), MixColors(outline, m_canvas.pixel(p.x(), p.y())));
        }
        *iconY = 6;
        return {6, 0, SW - 6, SH - 2};
    }
    default:
        // The empty rectangle makes drawCaption return without drawing.
        return {};
    }
}

// Trims the caption at word boundaries to the rectangle's width, then records the rectangle and
// the text actually shown. Nothing is recorded when the width is zero or less.
void qxFrames::drawCaption(const WorkingColours &c, gdi::Rect r)
{
    if (r.width() <= 0)
        return;
    const QFont font = captionFont();
    const QString text = frame::TitleBarPainter::TrimWord(m_caption, r.width(), font);
    m_captionRect = r;
    m_drawnCaption = text;
    if (text.isEmpty())
        return;
    // Panel wraps the whole caption rather than the trimmed text and centres the block vertically:
    // a 98-pixel-high rectangle and 30 pixels of text give top = 34.
    if (m_style == Panel) {
        // The wrapped block centred both ways.
        const gdi::Rect need = gdi::Canvas::measureText(m_caption, r, gdi::DtWordBreak | gdi::DtNoPrefix, font);
        const int top = r.top + std::max(0, (r.height() - need.height()) / 2);
        m_drawnCaption = m_caption;
        m_canvas.drawText(m_caption, {r.left, top, r.right, top + need.height()},
                          gdi::DtWordBreak | gdi::DtCenter | gdi::DtNoPrefix, c.text, font);
        return;
    }
    m_canvas.drawText(text, r, textFormat() | gdi::DtNoPrefix, c.text, font);
}

// Disabled frames show the greyed copy. The position is recorded for later reads.
void qxFrames::drawIcon(int x, int y)
{
    if (y < 0)
        y = 3;
    m_iconPos = QPoint(x, y);
    m_canvas.drawIcon(x, y, m_iconSize, m_iconSize, m_enabled ? m_picture : greyed(m_picture));
}

// ---------------------------------------------------------------- events

void qxFrames::paintEvent(QPaintEvent *)
{
    // Copies the prepared canvas only; all drawing happens in Redraw.
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_canvas.image());
}

// The minimum size is 700 x 400 twips in the host's scale. A smaller size is enlarged, and the
// resize this causes comes back here and draws, so drawing at the smaller size is skipped.
void qxFrames::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const form::Twips tw = form::twipsOf(m_host);
    const int minW = tw.pixelsX(kMinWidthTwips), minH = tw.pixelsY(kMinHeightTwips);
    if (width() < minW || height() < minH) {
        resize(std::max(width(), minW), std::max(height(), minH));
        return;
    }
    Redraw();
}

// Reports the button and shift codes and the position in twips on every move, since mouse tracking
// is on even with no button held.
void qxFrames::mouseMoveEvent(QMouseEvent *event)
{
    const form::Twips tw = form::twipsOf(m_host);
    emit MouseMove(short(form::mouseButtonCode(event->buttons())), short(form::shiftCode(event->modifiers())),
                   float(tw.toTwipsX(event->position().x())), float(tw.toTwipsY(event->position().y())));
}

} // namespace controls
