/*
 * Builds the gallery window by hand rather than from a stored layout: the constructor makes a Host
 * and the qxForms frame, then each place function creates controls inside the frame through add
 * and sets their styles and states. Host passes every stored-property change on to controlChanged,
 * which turns the title-style options and the theme spin into frame settings. The m_building flag
 * mutes that path while controls are first set up and again while they are torn down, so only
 * changes made after construction reach the frame.
 */
#include "app/gallery/gallerywindow.h"

#include "ui/button/buttonpainter.h"
#include "ui/button/qxbutton.h"
#include "ui/controls/jcombo.h"
#include "ui/controls/optionbutton.h"
#include "ui/controls/progressbars.h"
#include "ui/controls/qxframes.h"
#include "ui/controls/vemixpspin.h"
#include "ui/controls/xpcheckbox.h"
#include "ui/controls/xptext.h"
#include "ui/form/propertybag.h"
#include "ui/frame/qxforms.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace gallery {

namespace {

// The window's initial width in pixels; the control grid below is laid out to fit inside it.
constexpr int kWidth = 1010;
constexpr int kHeight = 500;
// Counts that each place function loops over, one control per style or theme.
constexpr int kTitleStyles = 6;
constexpr int kButtonStyles = 16;
constexpr int kBarThemes = 10;

// A small picture for the buttons and group frames that show one.
QImage sampleIcon()
{
    // A 16×16 transparent ARGB image with an antialiased circle inset by one pixel on each side.
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(230, 120, 20));
    p.setPen(QColor(120, 50, 0));
    p.drawEllipse(1, 1, 14, 14);
    return icon;
}

} // namespace

GalleryWindow::Host::Host(GalleryWindow *window)
    : form::WidgetFormHost(window)
    , m_window(window)
{
}

void GalleryWindow::Host::propertyChanged(const QString &controlName, const QString &storedName)
{
    // The base host handles the change first; the gallery only reacts to it afterwards.
    form::WidgetFormHost::propertyChanged(controlName, storedName);
    m_window->controlChanged(controlName, storedName);
}

GalleryWindow::GalleryWindow()
    : m_host(std::make_unique<Host>(this))
{
    setObjectName(QStringLiteral("ForGallery"));
    setWindowTitle(QStringLiteral("Tarvo 控件一览"));
    setGeometry(40, 40, kWidth, kHeight);
    // Every control added later is a child of this frame and talks to the same host.
    m_frame = new frame::qxForms(m_host.get(), this);
    m_frame->setObjectName(QStringLiteral("qxForms1"));
    placeFrameControls();
    placeButtons();
    placeBars();
    placeInputs();
    placeMarks();
    placeGroupFrames();
    // The frame's load, once its controls exist: it keeps them clear of the title bar.
    form::PropertyBag bag;
    bag.writeProperty(QStringLiteral("ThemeColor"), 0);
    m_frame->ReadProperties(bag);
    // Cleared only after ReadProperties, so the setValue calls made while placing controls and the
    // frame's own load never reach controlChanged.
    m_building = false;
}

GalleryWindow::~GalleryWindow()
{
    // The controls and the frame call their host until they are gone; the host goes with this
    // class's members, before the QWidget base deletes the children.
    m_building = true;
    // Deletes the frame's direct children explicitly, while m_host still exists.
    qDeleteAll(m_frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    delete m_frame;
}

template <class T>
T *GalleryWindow::add(const QString &name, const QRect &geometry)
{
    // Every control gets the shared host and the frame as its parent; the name is set before
    // InitProperties.
    auto *control = new T(m_host.get(), m_frame);
    control->setObjectName(name);
    control->InitProperties();
    control->setGeometry(geometry);
    return control;
}

QList<QWidget *> GalleryWindow::controlsOfType(const char *className) const
{
    // findChildren searches the frame's whole subtree, not just its direct children.
    QList<QWidget *> out;
    for (QWidget *w : m_frame->findChildren<QWidget *>())
        if (w->inherits(className))
            out << w;
    return out;
}

void GalleryWindow::controlChanged(const QString &controlName, const QString &storedName)
{
    // Ignored while the window is being built or destroyed.
    if (m_building)
        return;
    // Any change to any title-style option rescans all of them and applies the index of the one
    // set; comparing with Style() first avoids setting the same style again.
    if (controlName.startsWith(QLatin1String("optTitleStyle")) && storedName == QLatin1String("Value")) {
        for (int i = 0; i < m_titleStyles.size(); ++i)
            if (m_titleStyles[i]->Value() && m_frame->Style() != i)
                m_frame->setStyle(i);
    } else if (m_theme && controlName == m_theme->objectName() && storedName == QLatin1String("Value")) {
        // The spin's value is a double, so it is rounded and then clamped to 0..5. For example,
        // 2.6 gives 3 and 7 gives 5.
        const int theme = std::clamp(static_cast<int>(std::lround(m_theme->Value())), 0, 5);
        if (theme != m_frame->ThemeColor())
            m_frame->setThemeColor(theme);
    }
}

void GalleryWindow::placeFrameControls()
{
    for (int i = 0; i < kTitleStyles; ++i) {
        // Six options 95 pixels apart: i = 5 starts at x = 485 and ends at 575, clear of the spin
        // at 600.
        auto *o = add<controls::OptionButton>(QStringLiteral("optTitleStyle%1").arg(i), QRect(10 + i * 95, 0, 90, 20));
        o->setCaption(QStringLiteral("标题栏 %1").arg(i));
        o->setValue(i == 0);
        m_titleStyles << o;
    }
    m_theme = add<controls::VemiXPSpin>(QStringLiteral("spnTheme"), QRect(600, 0, 60, 22));
    // The range 0..5 matches the clamp in controlChanged.
    m_theme->setMin(0);
    m_theme->setMax(5);
    m_theme->setValue(0);
}

void GalleryWindow::placeButtons()
{
    const QImage icon = sampleIcon();
    for (int style = 0; style < kButtonStyles; ++style) {
        // Two rows of eight buttons. For example, style 9 lands at column 1, row 1, which is x =
        // 134, y = 66.
        auto *b = add<button::qxbutton>(QStringLiteral("cmbStyle%1").arg(style),
                                QRect(10 + (style % 8) * 124, 32 + (style / 8) * 34, 116, 28));
        b->setButtonStyle(style);
        b->setCaption(QStringLiteral("样式 %1").arg(style));
        // Only the Toolbar and Pill styles, among the sixteen, carry the sample picture.
        if (style == button::Toolbar || style == button::Pill)
            b->setPicture(icon);
        m_buttons << b;
    }
    // The extra buttons share a third row at y = 100, below the sixteen styled ones.
    auto *disabled = add<button::qxbutton>(QStringLiteral("cmbDisabled"), QRect(10, 100, 116, 28));
    disabled->setButtonStyle(button::Shadow);
    disabled->setCaption(QStringLiteral("停用"));
    disabled->setEnabled(false);
    auto *toggle = add<button::qxbutton>(QStringLiteral("cmbCheckMode"), QRect(134, 100, 116, 28));
    toggle->setButtonStyle(button::Highlight);
    toggle->setCheckBoxMode(true);
    toggle->setValue(true);
    toggle->setCaption(QStringLiteral("按下 (开关)"));
    auto *picture = add<button::qxbutton>(QStringLiteral("cmbPicture"), QRect(258, 100, 116, 28));
    picture->setButtonStyle(button::Classic);
    picture->setPicture(icon);
    picture->setCaption(QStringLiteral("图片"));
    m_buttons << disabled << toggle << picture;
}

void GalleryWindow::placeBars()
{
    for (int theme = 1; theme <= kBarThemes; ++theme) {
        const int i = theme - 1;
        // Horizontal bars in two columns. For example, theme 4 (i = 3) lands at x = 210, y = 164.
        auto *bar = add<controls::ProgressBars>(QStringLiteral("barTheme%1").arg(theme),
                                      QRect(10 + (i % 2) * 200, 140 + (i / 2) * 24, 190, 18));
        bar->setTheme(theme);
        bar->setTextStyle(3);
        // Each theme gets a different fill: theme 1 shows 27 and theme 10 shows 90.
        bar->setValue(20 + 7 * theme);
        bar->setText(QStringLiteral("主题 %1").arg(theme));
        m_bars << bar;
        // The vertical bars sit in one row 22 pixels apart; theme 10 starts at x = 618 and ends at
        // 634, left of the inputs at 660.
        auto *down = add<controls::ProgressBars>(QStringLiteral("barDown%1").arg(theme), QRect(420 + i * 22, 140, 16, 112));
        down->setTheme(theme);
        down->setOrientations(2);
        down->setTextStyle(0);
        down->setValue(20 + 7 * theme);
        m_bars << down;
    }
}

void GalleryWindow::placeInputs()
{
    // The inputs form two columns at x = 660 and x = 820: the left one enabled, the right one the
    // same control disabled.
    auto *combo = add<controls::JCombo>(QStringLiteral("ComSort"), QRect(660, 140, 150, 21));
    for (const char *c : {"PHP", "VB", "Asp", "DotNet", "JSP", "Delphi", "VC", "Java", "CSharp", "game", "Book"})
        combo->AddItem(QString::fromLatin1(c));
    combo->setEnabled(true);
    combo->setText(QStringLiteral("Java"));
    auto *comboOff = add<controls::JCombo>(QStringLiteral("ComSortDisabled"), QRect(820, 140, 150, 21));
    comboOff->setText(QStringLiteral("停用"));
    comboOff->setEnabled(false);
    auto *text = add<controls::xpText>(QStringLiteral("savePath"), QRect(660, 170, 150, 21));
    text->setText(QStringLiteral("/home/user/下载/Java/"));
    auto *textOff = add<controls::xpText>(QStringLiteral("savePathDisabled"), QRect(820, 170, 150, 21));
    textOff->setText(QStringLiteral("停用"));
    textOff->setEnabled(false);
    auto *spin = add<controls::VemiXPSpin>(QStringLiteral("spnValue"), QRect(660, 200, 150, 22));
    // A fractional large change, so the spin shows non-whole values such as 2.5.
    spin->setLargeChange(0.5);
    spin->setValue(2.5);
    auto *spinOff = add<controls::VemiXPSpin>(QStringLiteral("spnDisabled"), QRect(820, 200, 150, 22));
    spinOff->setValue(7);
    spinOff->setEnabled(false);
}

void GalleryWindow::placeMarks()
{
    const QString values[] = {QStringLiteral("未选"), QStringLiteral("选中"), QStringLiteral("第三态")};
    for (int disabled = 0; disabled < 2; ++disabled) {
        for (int v = 0; v < 3; ++v) {
            // Names encode value then disabled flag. For example, chk21 is the third-state box in
            // the disabled row.
            auto *c = add<controls::xpCheckbox>(QStringLiteral("chk%1%2").arg(v).arg(disabled),
                                                QRect(660 + v * 110, 230 + disabled * 22, 105, 20));
            c->setCaption(values[v] + (disabled ? QStringLiteral(" (停用)") : QString()));
            // Values 0, 1 and 2 give unchecked, checked and third state, matching the captions.
            c->setValue(v);
            c->setEnabled(!disabled);
        }
    }
    for (int i = 0; i < 3; ++i) {
        auto *o = add<controls::OptionButton>(QStringLiteral("optSample%1").arg(i), QRect(660 + i * 110, 276, 105, 20));
        o->setGroup(true); // apart from the title-bar switch in the same container
        o->setCaption(QStringLiteral("选项 %1").arg(i + 1));
        // The second option starts selected and the third is disabled, so one row shows all three
        // states.
        o->setValue(i == 1);
        o->setEnabled(i != 2);
    }
}

void GalleryWindow::placeGroupFrames()
{
    const QImage icon = sampleIcon();
    // Runs to StyleCount inclusive: the extra last frame is the disabled sample, drawn in the
    // HeaderStrip style.
    for (int style = 0; style <= controls::qxFrames::StyleCount; ++style) {
        // Five frames per row. For example, style 7 lands at column 2, row 1, which is x = 406, y
        // = 406.
        const int col = style % 5, row = style / 5;
        auto *f = add<controls::qxFrames>(QStringLiteral("fraStyle%1").arg(style),
                                          QRect(10 + col * 198, 306 + row * 100, 190, 92));
        const bool disabled = style == controls::qxFrames::StyleCount;
        f->setStyle(disabled ? controls::qxFrames::HeaderStrip : style);
        f->setCaption(disabled ? QStringLiteral("停用") : QStringLiteral("分组 样式 %1").arg(style));
        f->setPicture(icon);
        if (disabled)
            f->setEnabled(false);
        m_frames << f;
    }
}

} // namespace gallery
