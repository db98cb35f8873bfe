/*
 * Implements the one-line text field as a QLineEdit child that holds the text, over a widget that
 * paints only its background and a one-pixel border from an off-screen canvas. Setters change the
 * edit or a field and then report the stored name to the host through changed(). A font or size
 * change runs applyFont, then layoutParts, then redraw, which ends in update() and paintEvent. The
 * host supplies the twips scale and the ambient font used for layout and for a missing font.
 * InitProperties, ReadProperties and WriteProperties all take their defaults from the
 * storedProperties table.
 */
#include "ui/controls/xptext.h"

#include "ui/form/inputcodes.h"
#include "ui/controls/fieldlayout.h"
#include "ui/controls/numbertext.h"
#include "ui/form/controlfactory.h"
#include "ui/form/formhost.h"
#include "ui/form/propertybag.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr gdi::Colour kBorderEnabled = gdi::rgb(127, 157, 185);
constexpr gdi::Colour kBorderDisabled = gdi::rgb(192, 192, 192);

const QString kEnabled = QStringLiteral("Enabled");
const QString kLocked = QStringLiteral("Locked");
const QString kText = QStringLiteral("Text");
const QString kDecimal = QStringLiteral("Decimal");
const QString kLargeChange = QStringLiteral("LargeChange");
const QString kFont = QStringLiteral("Font");
const QString kStoredText = QStringLiteral("Text1");

// Background colours pass through gdi::DrawableColour before reaching Qt, so the edit's palette
// and the canvas fill get the same converted value.
QColor drawable(gdi::Colour c)
{
    return gdi::toQColor(gdi::DrawableColour(c));
}

} // namespace

namespace controls {

// The plain field is 315 twips high with a 111-twip right margin, the same values the member
// defaults hold.
xpText::xpText(form::FormHost *host, QWidget *parent)
    : xpText(host, parent, 315, 111)
{
}

xpText::xpText(form::FormHost *host, QWidget *parent, double heightTwips, double textRightMargin)
    : QWidget(parent)
    , m_host(host)
    , m_borderColour(kBorderEnabled)
    , m_heightTwips(heightTwips)
    , m_textRightMargin(textRightMargin)
{
    // paintEvent copies the canvas over the whole damaged rect, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_txtSpin = new QLineEdit(this);
    m_txtSpin->setObjectName(QStringLiteral("TxtSpin"));
    m_txtSpin->setFrame(false);
    m_txtSpin->setText(QStringLiteral("0"));
    // The filter sees keys typed into the edit, which is how KeyPress is raised from this widget.
    m_txtSpin->installEventFilter(this);
    // textChanged also fires for setText, setValue and InitProperties, so Change is raised for
    // programmatic writes as well as typing.
    connect(m_txtSpin, &QLineEdit::textChanged, this, [this] { emit Change(); });
    // m_font must be set before applyFont and layoutParts, which both dereference it.
    m_font = form::StdFont::create(ambientFont());
    applyFont();
    applyColours();
    layoutParts();
}

void xpText::registerType(form::ControlFactory &factory)
{
    factory.registerControl<xpText>(QStringLiteral("xpText"));
}

QString xpText::Text() const
{
    return m_txtSpin->text();
}

void xpText::setText(const QString &text)
{
    m_txtSpin->setText(text);
    changed("Text");
}

double xpText::Value() const
{
    return controls::numberPrefix(m_txtSpin->text());
}

void xpText::setValue(double value)
{
    m_txtSpin->setText(controls::numberText(value));
    changed("Value");
}

void xpText::setLocked(bool locked)
{
    m_locked = locked;
    m_txtSpin->setReadOnly(locked);
    changed("Locked");
}

void xpText::setEnabled(bool enabled)
{
    m_enabled = enabled;
    QWidget::setEnabled(enabled);
    m_txtSpin->setEnabled(enabled);
    // The border colour is chosen before redraw so the repainted frame already shows the new
    // state.
    m_borderColour = enabled ? kBorderEnabled : kBorderDisabled;
    redraw();
    enabledChanged();
    changed("Enabled");
}

void xpText::setLargeChange(double value)
{
    m_largeChange = value;
    changed("LargeChange");
}

void xpText::setDecimal(qint16 value)
{
    m_decimal = value;
    changed("Decimal");
}

void xpText::setFont(const form::FontRef &font)
{
    // A null font is replaced by a fresh ambient font, so m_font is never null afterwards.
    m_font = font ? font : form::StdFont::create(ambientFont());
    applyFont();
    layoutParts();
    changed("Font");
}

void xpText::setBackColor(gdi::Colour c)
{
    m_backColor = c;
    applyColours();
    redraw();
    changed("BackColor");
}

void xpText::changed(const char *name)
{
    form::notifyPropertyChanged(m_host, *this, name);
}

form::Twips xpText::twips() const
{
    return form::twipsOf(m_host);
}

QFont xpText::ambientFont() const
{
    return form::ambientFontOf(m_host, *this);
}

void xpText::applyFont()
{
    // Dropping the previous connection stops an old font object from still resizing this field,
    // and keeps repeated calls from stacking connections.
    disconnect(m_fontConnection);
    // Later changes to the shared font object reach the edit's font and the layout through this
    // lambda.
    m_fontConnection = connect(m_font.data(), &form::StdFont::FontChanged, this, [this](const QString &) {
        m_txtSpin->setFont(m_font->toQFont());
        layoutParts();
    });
    m_txtSpin->setFont(m_font->toQFont());
}

void xpText::applyColours()
{
    QPalette pal = m_txtSpin->palette();
    // All three groups get the colour, so the ground stays the same when the window is inactive or
    // the field disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base, drawable(m_backColor));
    m_txtSpin->setPalette(pal);
}

void xpText::layoutParts()
{
    // resize() below raises resizeEvent, which calls layoutParts again; the flag makes that nested
    // call return at once, so only the outer call redraws and calls partsLaidOut.
    if (m_inLayout)
        return;
    m_inLayout = true;
    const form::Twips tw = twips();
    // The width stays the caller's and the height comes from m_heightTwips; the field only resizes
    // when that differs from its current size.
    const QSize field = controls::fieldSize(tw, width(), m_heightTwips);
    if (field != size())
        resize(field);
    // The text box is placed from the font's point size and metrics and ends m_textRightMargin
    // twips short of the right edge.
    m_txtSpin->setGeometry(controls::fieldTextBox(tw, field, m_font->Size(), m_txtSpin->font(), m_textRightMargin));
    m_inLayout = false;
    redraw();
    partsLaidOut();
}

void xpText::redraw()
{
    if (m_canvas.width() != width() || m_canvas.height() != height())
        m_canvas.resize(width(), height());
    m_canvas.setBackColor(gdi::fromQColor(drawable(m_backColor)));
    m_canvas.clear();
    // Drawing the frame over the whole rect leaves a one-pixel border around the cleared
    // background.
    m_canvas.frameRect({0, 0, width(), height()}, m_borderColour);
    update();
}

void xpText::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), m_canvas.image(), event->rect());
}

void xpText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

bool xpText::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtSpin && event->type() == QEvent::KeyPress) {
        // Keys whose code comes back as 0 raise no KeyPress; the event is not consumed, so the
        // edit still receives every key.
        const int ascii = form::keyAscii(static_cast<QKeyEvent *>(event));
        if (ascii != 0)
            emit KeyPress(ascii);
    }
    return QWidget::eventFilter(watched, event);
}

void xpText::changeEvent(QEvent *event)
{
    // For example, a direct QWidget::setEnabled(false) sets WA_ForceDisabled while m_enabled is
    // still true; the two then match, so setEnabled(false) brings the flag and border in line. The
    // widget is already disabled, so that call raises no second change.
    QWidget::changeEvent(event);
    // Only the widget's own state counts, not that of a disabled container.
    if (event->type() == QEvent::EnabledChange && testAttribute(Qt::WA_ForceDisabled) == m_enabled)
        setEnabled(!m_enabled);
}

// Resets to the newly placed values without calling changed(), so the host is not notified;
// BackColor is left as it is.
void xpText::InitProperties()
{
    m_enabled = true;
    QWidget::setEnabled(true);
    m_txtSpin->setEnabled(true);
    m_borderColour = kBorderEnabled;
    enabledChanged();
    m_locked = false;
    m_txtSpin->setReadOnly(false);
    m_txtSpin->setText(QStringLiteral("0"));
    m_decimal = 0;
    m_largeChange = 1;
    m_font = form::StdFont::create(ambientFont());
    applyFont();
    layoutParts();
}

const form::StoredProperties &xpText::storedProperties()
{
    // Each entry is {name, default when absent, newly placed value}.
    static const form::StoredProperties table = {
        {"Enabled", true, true},
        {"Locked", false, false},
        {"Text", kStoredText, QStringLiteral("0")},
        {"Decimal", 0, 0},
        {"LargeChange", 1.0, 1.0},
        {"Value", 0.0, 0.0},
        {"Font", QVariant(), QVariant()},
    };
    return table;
}

void xpText::ReadProperties(const form::PropertyBag &bag)
{
    // Looks up the "read when absent" column of the table for one name.
    auto absent = [](const char *name) { return form::storedDefault(storedProperties(), name); };
    bool ok = false;
    // A setting is applied only when the read reports ok; otherwise the current value stays.
    // Enabled, Locked and Text go through their setters and notify the host, while Decimal and
    // LargeChange are stored directly.
    if (const bool b = bag.readBool(kEnabled, absent("Enabled").toBool(), &ok); ok)
        setEnabled(b);
    if (const bool b = bag.readBool(kLocked, absent("Locked").toBool(), &ok); ok)
        setLocked(b);
    if (const QString s = bag.readString(kText, absent("Text").toString(), &ok); ok)
        setText(s);
    if (const int i = bag.readInt(kDecimal, absent("Decimal").toInt(), &ok); ok)
        m_decimal = static_cast<qint16>(i);
    if (const double d = bag.readDouble(kLargeChange, absent("LargeChange").toDouble(), &ok); ok)
        m_largeChange = d;
    // The stored "Value" repeats the number of the text read above; writing it back through
    // setValue would replace a text such as a folder path by "0", so it is not applied.
    if (const QFont f = bag.readFont(kFont, ambientFont(), &ok); ok) {
        m_font = form::StdFont::create(f);
        applyFont();
    }
    // One layout at the end covers a font read above and any change in the enabled state.
    layoutParts();
}

void xpText::WriteProperties(form::PropertyBag &bag) const
{
    // The table entries are written by the shared helper; the callback writes Font itself, with
    // the ambient font as its default.
    form::writeStoredProperties(*this, storedProperties(), bag, [&](const char *) {
        bag.writeProperty(kFont, m_font->toQFont(), ambientFont()); // the one entry of its own
    });
}

} // namespace controls
