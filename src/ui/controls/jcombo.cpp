/*
 * JCombo builds a combo field from four parts: a QLineEdit for the text, a label showing the drawn
 * background and border, a label acting as drop button, and a QComboBox kept underneath whose
 * popup serves as the list. Items live in the QComboBox. With TagCode on, each item is split into
 * a code and a text, and the code is kept in m_codes at the item's index for the first CodeCount
 * items, with m_lastCode as the highest index holding one. Setters update the parts and then
 * report the change to the host. Events from the parts and the popup pass through eventFilter,
 * which converts them to twips and emits the form's events. Lists can be saved to and loaded from
 * a text file, one item per line.
 */
#include "ui/controls/jcombo.h"

#include "ui/controls/fieldlayout.h"
#include "ui/form/inputcodes.h"
#include "ui/form/controlfactory.h"
#include "ui/form/formhost.h"
#include "ui/form/propertybag.h"
#include "ui/gdi/canvas.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

using gdi::Colour;
using gdi::rgb;

namespace {

constexpr Colour kBorderEnabled = rgb(127, 157, 185);
constexpr Colour kBorderDisabled = rgb(192, 192, 192);
constexpr int kButtonSize = 17; // pixels, square
// LoadedFromFile cuts every line to this many characters before reading it.
constexpr int kMaxLineLength = 80;

const QString kText = QStringLiteral("Text");
const QString kBackColor = QStringLiteral("BackColor");
const QString kFont = QStringLiteral("Font");
const QString kForeColor = QStringLiteral("ForeColor");
const QString kListIndex = QStringLiteral("ListIndex");
const QString kLocked = QStringLiteral("Locked");
const QString kMaxLength = QStringLiteral("MaxLength");
const QString kToolTipText = QStringLiteral("ToolTipText");
const QString kFieldName = QStringLiteral("FieldName");
const QString kEnabled = QStringLiteral("Enabled");
const QString kTagCode = QStringLiteral("TagCode");
const QString kFileName = QStringLiteral("FileName");

// Every colour given to the text palette or to the background canvas passes through DrawableColour
// first.
QColor drawable(Colour c)
{
    return gdi::toQColor(gdi::DrawableColour(c));
}

// The runtime's Trim: blanks only, not other white space.
QString trimBlanks(const QString &s)
{
    // Only the character ' ' is removed: "  a b " gives "a b", and a string of blanks gives an
    // empty one.
    qsizetype begin = 0, end = s.size();
    while (begin < end && s.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.mid(begin, end - begin);
}

// The four looks of the drop button: a rounded face with a vertical gradient and a down arrow.
// At a device pixel ratio above 1 the same figure is drawn at the screen's resolution (an
// enlarged 17-pixel picture has steps of uneven width at 1.5).
QImage buttonPicture(int look, qreal ratio = 1.0)
{
    struct Look
    {
        Colour top, bottom, border, arrow;
    };
    static const Look looks[4] = {
        {rgb(225, 234, 254), rgb(175, 200, 247), rgb(152, 180, 228), rgb(77, 97, 133)},  // normal
        {rgb(245, 248, 255), rgb(200, 219, 252), rgb(170, 196, 242), rgb(77, 97, 133)},  // hot
        {rgb(110, 142, 241), rgb(185, 208, 250), rgb(120, 150, 215), rgb(255, 255, 255)}, // pressed
        {rgb(244, 243, 238), rgb(244, 243, 238), rgb(225, 225, 215), rgb(201, 199, 186)}, // disabled
    };
    // Out-of-range looks are clamped: -1 draws the normal look and 7 draws the disabled one.
    const Look &l = looks[std::clamp(look, 0, 3)];
    // The fine image is qRound(17 × ratio) pixels, so 26 at 1.5. With the device pixel ratio set,
    // the painter still draws in 17-unit coordinates.
    if (ratio != 1.0) {
        QImage fine(qRound(kButtonSize * ratio), qRound(kButtonSize * ratio), QImage::Format_RGB32);
        fine.setDevicePixelRatio(ratio);
        fine.fill(Qt::white);
        QPainter p(&fine);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient face(0, 0, 0, kButtonSize);
        face.setColorAt(0, gdi::toQColor(l.top));
        face.setColorAt(1, gdi::toQColor(l.bottom));
        p.fillRect(QRectF(0, 0, kButtonSize, kButtonSize), face);
        p.setPen(QPen(gdi::toQColor(l.border), 1));
        // The 0.5 offset puts a one-unit pen on pixel centres, so the border stays one pixel wide
        // instead of smearing over two.
        p.drawRoundedRect(QRectF(0.5, 0.5, kButtonSize - 1, kButtonSize - 1), 1.5, 1.5);
        // The chevron through the centres of the 1x pixels, as thick as their diagonal run.
        const qreal cx = kButtonSize / 2 + 0.5, cy = kButtonSize / 2 - 2 + 1.0;
        p.setPen(QPen(gdi::toQColor(l.arrow), 1.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawPolyline(QPolygonF({QPointF(cx - 3.5, cy - 0.5), QPointF(cx, cy + 3), QPointF(cx + 3.5, cy - 0.5)}));
        return fine;
    }
    gdi::Canvas c(kButtonSize, kButtonSize, gdi::White);
    c.clear();
    c.gradientFill({0, 0, kButtonSize, kButtonSize}, l.top, l.bottom, gdi::GradientDirection::Vertical);
    c.drawRoundRect({0, 0, kButtonSize, kButtonSize}, 3, 3, l.border);
    // A chevron two pixels thick, 7 wide, centred.
    const int cx = kButtonSize / 2, cy = kButtonSize / 2 - 2;
    // With cx = 8 and cy = 6, the left arm steps through columns 5 to 8 and the right arm through
    // 11 to 8, each three rows deep and one row lower per step. At i = 3 both arms meet in column
    // 8.
    for (int i = 0; i < 4; ++i) {
        c.drawLine(cx - 3 + i, cy + i, cx - 3 + i, cy + i + 2, l.arrow);
        c.drawLine(cx + 3 - i, cy + i, cx + 3 - i, cy + i + 2, l.arrow);
    }
    // copy() makes a deep copy, so the returned image does not depend on the canvas that is
    // destroyed on return.
    return c.image().copy();
}

} // namespace

namespace controls {

JCombo::JCombo(form::FormHost *host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_borderColour(kBorderEnabled)
{
    // Created bottom to top: the list lies under the background, which the text area and the
    // button cover; only the list's drop-down shows.
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("itemList"));
    // The list never takes focus, so keys stay with the text area even while the list is used.
    m_list->setFocusPolicy(Qt::NoFocus);
    // A list that drops below the control, not one laid over it around the current item.
    m_list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_backMain = new QLabel(this);
    m_backMain->setObjectName(QStringLiteral("BackMain"));
    // Mouse tracking delivers moves without a button held; the filter installed on each part needs
    // them for MouseMove and the hot button picture.
    m_backMain->setMouseTracking(true);
    m_backMain->installEventFilter(this);
    m_texto = new QLineEdit(this);
    m_texto->setObjectName(QStringLiteral("JTexto"));
    m_texto->setFrame(false);
    // Starts with "0", the same value the stored-property table gives Text.
    m_texto->setText(QStringLiteral("0"));
    m_texto->setMouseTracking(true);
    m_texto->installEventFilter(this);
    m_imgCbo = new QLabel(this);
    m_imgCbo->setObjectName(QStringLiteral("JImgCbo"));
    m_imgCbo->setMouseTracking(true);
    m_imgCbo->installEventFilter(this);

    // Every change to the text area's text raises Change, including those made by setText,
    // selectItem and the list's activation below.
    connect(m_texto, &QLineEdit::textChanged, this, [this] { emit Change(); });
    // A choice made in the list is copied into the text area; a negative index is ignored.
    connect(m_list, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_texto->setText(m_list->itemText(index));
    });

    // The font must exist before layoutParts, which reads its size, and applyFont must set the
    // parts' fonts before the text box is measured.
    m_font = form::StdFont::create(ambientFont());
    applyFont();
    applyColours();
    showPicture(PictureNormal);
    layoutParts();
}

void JCombo::registerType(form::ControlFactory &factory)
{
    factory.registerControl<JCombo>(QStringLiteral("JCombo"));
}

// Properties

QString JCombo::Text() const
{
    return m_texto->text();
}

void JCombo::setText(const QString &text)
{
    m_texto->setText(text);
    changed("Text");
}

void JCombo::setBackColor(Colour c)
{
    m_backColor = c;
    applyColours();
    // The background label is a picture filled with the back colour, so it is drawn again.
    // ForeColor only changes the palette.
    redrawBack();
    changed("BackColor");
}

void JCombo::setForeColor(Colour c)
{
    m_foreColor = c;
    applyColours();
    changed("ForeColor");
}

void JCombo::setFont(const form::FontRef &font)
{
    // A null font is replaced with a fresh copy of the ambient font.
    m_font = font ? font : form::StdFont::create(ambientFont());
    applyFont();
    layoutParts();
    changed("Font");
}

int JCombo::ListIndex() const
{
    return m_list->currentIndex();
}

void JCombo::setListIndex(int index)
{
    // -1 clears the selection. Any other out-of-range index is ignored with no notification.
    if (index < -1 || index > lastIndex())
        return;
    // selectItem(-1) clears only the list's current index; the text area keeps its text.
    selectItem(index);
    changed("ListIndex");
}

int JCombo::ListCount() const
{
    return m_list->count();
}

void JCombo::setLocked(bool locked)
{
    m_locked = locked;
    m_texto->setReadOnly(locked);
    changed("Locked");
}

void JCombo::setMaxLength(int length)
{
    m_maxLength = std::max(0, length);
    // 0 means no limit, which is passed to the text area as 32767.
    m_texto->setMaxLength(m_maxLength == 0 ? 32767 : m_maxLength);
    changed("MaxLength");
}

QString JCombo::ToolTipText() const
{
    return m_texto->toolTip();
}

void JCombo::setToolTipText(const QString &text)
{
    m_texto->setToolTip(text);
    changed("ToolTipText");
}

void JCombo::setFieldName(const QString &name)
{
    m_fieldName = name;
    changed("FieldName");
}

// Only the text area is disabled. The drop button stays live but shows the disabled picture, which
// dropButtonPressed and the F4 handling check.
void JCombo::setEnabled(bool enabled)
{
    m_enabled = enabled;
    m_texto->setEnabled(enabled);
    showPicture(enabled ? PictureNormal : PictureDisabled);
    m_borderColour = enabled ? kBorderEnabled : kBorderDisabled;
    redrawBack();
    changed("Enabled");
}

void JCombo::setTagCode(bool on)
{
    m_tagCode = on;
    changed("TagCode");
}

int JCombo::SelStart() const
{
    // With nothing selected this returns the cursor position, so SelStart still gives the caret.
    return m_texto->hasSelectedText() ? m_texto->selectionStart() : m_texto->cursorPosition();
}

int JCombo::SelLength() const
{
    return m_texto->hasSelectedText() ? static_cast<int>(m_texto->selectedText().size()) : 0;
}

QString JCombo::SelText() const
{
    return m_texto->selectedText();
}

void JCombo::setFileName(const QString &path)
{
    m_fileName = path;
    changed("FileName");
}

QWidget *JCombo::hWnd() const
{
    return m_texto;
}

QString JCombo::code(int index) const
{
    // Indices outside the code table give an empty string.
    return index >= 0 && index < CodeCount ? m_codes.at(index) : QString();
}

// Items and codes

std::optional<JCombo::Split> JCombo::splitItem(const QString &item)
{
    // One leading and one trailing '=' are dropped after trimming blanks. "=A=b=" becomes "A=b"
    // and splits at the first '=', while "AB" gives both members "AB". "==" or blanks alone give
    // nullopt.
    QString s = trimBlanks(item);
    if (s.startsWith(QLatin1Char('=')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char('=')))
        s.chop(1);
    if (s.isEmpty())
        return std::nullopt;
    const qsizetype eq = s.indexOf(QLatin1Char('='));
    if (eq < 0)
        return Split{s, s};
    return Split{s.left(eq), s.mid(eq + 1)};
}

void JCombo::selectItem(int index)
{
    // With -1 the text area keeps its text; only a real item replaces it.
    m_list->setCurrentIndex(index);
    if (index >= 0)
        m_texto->setText(m_list->itemText(index));
}

// A negative Index inserts at the front, and an Index past the last item appends.
void JCombo::AddItem(const QString &Item, std::optional<int> Index)
{
    // -1: append.
    int insertAt = Index ? std::max(*Index, 0) : -1;
    if (insertAt > lastIndex())
        insertAt = -1;

    QString text = Item;
    QString itemCode;
    // With TagCode, an item that splits to nothing is dropped. Without it, only the empty string
    // is dropped, and blank items are kept.
    if (m_tagCode) {
        const auto split = splitItem(Item);
        if (!split)
            return;
        text = split->text;
        itemCode = split->code;
    } else if (Item.isEmpty()) {
        return;
    }

    int added = insertAt;
    if (insertAt < 0) {
        m_list->addItem(text);
        added = lastIndex();
        // Items appended beyond the code table get no code, and m_lastCode is not moved.
        if (m_tagCode && added < CodeCount) {
            m_codes[added] = itemCode;
            m_lastCode = added;
        }
    } else {
        m_list->insertItem(insertAt, text);
        // Example: codes at 0 to 2 (m_lastCode = 2) and an insert at 1. Codes 2 and 1 move to 3
        // and 2, m_lastCode becomes 3, and the new code goes to 1. Starting the loop at CodeCount
        // - 2 at most keeps i + 1 inside the table.
        if (m_tagCode && insertAt < CodeCount) {
            // Codes at and after the insertion move up one place; one pushed past 99 is lost.
            for (int i = std::min(m_lastCode, CodeCount - 2); i >= insertAt; --i)
                m_codes[i + 1] = m_codes[i];
            if (m_lastCode >= insertAt)
                m_lastCode = std::min(m_lastCode + 1, CodeCount - 1);
            m_codes[insertAt] = itemCode;
            // An insert past the last code raises m_lastCode to the insert position.
            m_lastCode = std::max(m_lastCode, insertAt);
        }
    }
    // The new item becomes the selection, so its text replaces the text area. Change is emitted
    // here besides any Change from that text changing.
    selectItem(added);
    emit Change();
}

void JCombo::UpdateItem(const QString &Item, int Index)
{
    if (Index < 0 || Index > lastIndex())
        return;
    // Only items up to m_lastCode are split. An item that does not split gets empty text and an
    // empty code. Past m_lastCode, Item is stored verbatim, '=' included.
    if (m_tagCode && Index < CodeCount && Index <= m_lastCode) {
        const auto split = splitItem(Item);
        m_list->setItemText(Index, split ? split->text : QString());
        m_codes[Index] = split ? split->code : QString();
    } else {
        m_list->setItemText(Index, Item);
    }
    // The text area is refreshed from the selected item, whichever item was updated.
    const int selected = ListIndex();
    if (selected >= 0)
        m_texto->setText(m_list->itemText(selected));
    emit Change();
}

QString JCombo::GetItem(std::optional<int> Index) const
{
    // Without an Index, the last item is read.
    const int index = Index ? *Index : lastIndex();
    if (index < 0 || index > lastIndex())
        return QString();
    const QString text = m_list->itemText(index);
    // With TagCode the result is "code=text" for items inside the code table, the same form
    // SaveToFile writes.
    if (m_tagCode && index < CodeCount)
        return m_codes.at(index) + QLatin1Char('=') + text;
    return text;
}

void JCombo::RemoveItem(std::optional<int> Index)
{
    const int index = Index ? *Index : lastIndex();
    if (index < 0 || index > lastIndex())
        return;
    if (m_tagCode && index < CodeCount) {
        // Codes after the removed item move down one place, and the freed last slot is emptied.
        for (int i = index; i < CodeCount - 1; ++i)
            m_codes[i] = m_codes[i + 1];
        m_codes[CodeCount - 1].clear();
        if (m_lastCode >= index)
            --m_lastCode;
    }
    m_list->removeItem(index);
}

void JCombo::Clear()
{
    // The text area keeps its current text.
    m_list->clear();
    std::fill(m_codes.begin(), m_codes.end(), QString());
    m_lastCode = -1;
}

QString JCombo::GetTagCode() const
{
    const int index = ListIndex();
    if (index < 0 || !m_tagCode || index >= CodeCount)
        return QString();
    return m_codes.at(index);
}

bool JCombo::SetTagCode(const QString &TgCode, int &StartingFromIndex)
{
    const int end = std::min(lastIndex(), CodeCount - 1);
    if (StartingFromIndex > end || StartingFromIndex < 0)
        StartingFromIndex = 0;
    // The wanted code is trimmed of all white space and compared case-insensitively. The stored
    // codes are only uppercased, not trimmed, and an empty wanted code never matches.
    const QString wanted = TgCode.trimmed().toUpper();
    int found = -1;
    if (!wanted.isEmpty()) {
        for (int i = StartingFromIndex; i <= end; ++i) {
            if (m_codes.at(i).toUpper() == wanted) {
                found = i;
                break;
            }
        }
    }
    if (found >= 0) {
        selectItem(found);
        // On a hit, StartingFromIndex moves past it and wraps to 0 after the last code, so
        // repeated calls step through duplicates. With codes A, B, A: the first call finds 0
        // (start becomes 1), the next finds 2 (start becomes 0).
        StartingFromIndex = found + 1 > end ? 0 : found + 1;
    } else {
        // On a miss, both the selection and the text are cleared.
        m_list->setCurrentIndex(-1);
        m_texto->clear();
    }
    emit Change();
    return found >= 0;
}

bool JCombo::SetTagCode(const QString &TgCode)
{
    int start = 0;
    return SetTagCode(TgCode, start);
}

QString JCombo::defaultFileName() const
{
    // The default file sits in the application directory and is named after the object, with
    // ".Txt" appended.
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + objectName() + QStringLiteral(".Txt");
}

void JCombo::SaveToFile()
{
    QByteArray data;
    for (int i = 0; i < ListCount(); ++i) {
        // The lines are UTF-8 with CR LF after each one, including the last, and have no
        // byte-order mark.
        const QString line = m_tagCode && i < CodeCount ? m_codes.at(i) + QLatin1Char('=') + m_list->itemText(i)
                                                       : m_list->itemText(i);
        data += line.toUtf8();
        data += "\r\n";
    }
    // Written aside and renamed, so a failing disk never leaves half a list behind.
    QSaveFile file(m_fileName.isEmpty() ? defaultFileName() : m_fileName);
    // If the file cannot be opened, nothing is written and nothing is reported.
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

bool JCombo::LoadedFromFile()
{
    // Every false return happens before Clear, so a missing, unreadable, empty or all-comment file
    // leaves the list as it was.
    QFile file(m_fileName.isEmpty() ? defaultFileName() : m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.isEmpty())
        return false;
    // A UTF-8 byte-order mark is dropped before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    // Our own files are UTF-8; a list written by a Chinese system's editor is GBK.
    QString buffer;
    {
        QStringDecoder utf8(QStringDecoder::Utf8);
        buffer = utf8(bytes);
        if (utf8.hasError()) {
            // If no GBK codec is available, the UTF-8 result is kept, with replacement characters
            // where decoding failed.
            QStringDecoder gbk("GBK");
            if (gbk.isValid())
                buffer = gbk(bytes);
        }
    }

    // Lines end at CR LF, CR or LF alike (a list edited on this system has bare LFs).
    buffer.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    buffer.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    // The added CR makes the last split piece always empty: "a\r\nb" becomes "a\rb\r", which gives
    // ["a", "b", ""] and then ["a", "b"].
    if (!buffer.endsWith(QLatin1Char('\r')))
        buffer += QLatin1Char('\r');
    QStringList lines = buffer.split(QLatin1Char('\r'));
    lines.removeLast(); // the empty piece after the final CR
    for (QString &line : lines)
        line.truncate(kMaxLineLength);
    auto isComment = [](const QString &l) { return l.startsWith(QLatin1Char(';')); };

    // Only while searching for the first item are one-character lines skipped. Later lines of one
    // character are loaded.
    qsizetype first = 0;
    while (first < lines.size()
           && (lines.at(first).size() <= 1 || isComment(lines.at(first)) || trimBlanks(lines.at(first)).isEmpty()))
        ++first;
    if (first == lines.size())
        return false;

    Clear();
    const QString head = trimBlanks(lines.at(first));
    const qsizetype eq = head.indexOf(QLatin1Char('='), 1);
    // The file decides the tag mode, overriding the property: it needs an '=' at index 1 or later
    // and not as the last character. "AB=x" turns it on; "=AB" and "AB=" leave it off.
    m_tagCode = eq > 0 && eq < head.size() - 1;
    // AddItem selects each item and emits Change, so after loading, the last loaded item is
    // selected and shown.
    AddItem(lines.at(first));
    for (qsizetype i = first + 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (isComment(line) || trimBlanks(line).isEmpty())
            continue;
        AddItem(line);
    }
    return true;
}

// The drop button and the list

bool JCombo::isDroppedDown() const
{
    // m_popup stays null until the list has been shown once.
    return m_popup && m_popup->isVisible();
}

void JCombo::showDropDown()
{
    // The item that the text area shows is the one highlighted (and scrolled into view) when
    // the list opens, so arrows move on from it.
    const int shown = m_list->findText(m_texto->text(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (shown >= 0)
        m_list->setCurrentIndex(shown);
    // The popup window exists only once showPopup has run, so it is fetched and filtered after the
    // first opening and kept from then on.
    m_list->showPopup();
    if (!m_popup) {
        m_popup = m_list->view()->window();
        m_popup->installEventFilter(this);
    }
}

void JCombo::hideDropDown()
{
    m_list->hidePopup();
}

void JCombo::showPicture(int index)
{
    m_picture = index;
    // At ratio 1 the cached picture is used; at any other ratio the picture is drawn again each
    // time.
    const qreal ratio = devicePixelRatioF();
    m_imgCbo->setPixmap(QPixmap::fromImage(ratio == 1.0 ? Img(index) : buttonPicture(index, ratio)));
}

QImage JCombo::Img(int index)
{
    // Built on first use and shared by every JCombo.
    static const QImage pictures[4] = {buttonPicture(0), buttonPicture(1), buttonPicture(2), buttonPicture(3)};
    return pictures[std::clamp(index, 0, 3)];
}

void JCombo::dropButtonPressed()
{
    // A disabled button neither opens nor closes the list.
    if (m_picture == PictureDisabled)
        return;
    showPicture(PicturePressed);
    if (isDroppedDown()) {
        hideDropDown();
    } else {
        showDropDown();
        // The list takes the pointer from here on: the release of this press reaches it and
        // would close it at once, so it is kept from the list (a release over an item, after
        // a drag into the list, still chooses that item).
        m_keepNextRelease = true;
    }
    // Lets the pressed picture be painted before the normal one replaces it.
    QCoreApplication::processEvents();
    showPicture(PictureNormal);
}

bool JCombo::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_popup) {
        if (type == QEvent::MouseButtonRelease && m_keepNextRelease) {
            m_keepNextRelease = false;
            return true;
        }
        if (type == QEvent::Hide)
            m_keepNextRelease = false;
        // A press on the drop button while the list is open only closes it: the press is not
        // passed on to the button, which would open the list again.
        if (type == QEvent::MouseButtonPress) {
            m_keepNextRelease = false;
            const auto *me = static_cast<QMouseEvent *>(event);
            const QRect button(m_imgCbo->mapToGlobal(QPoint(0, 0)), m_imgCbo->size());
            // WA_NoMouseReplay is set only when the press lands on the drop button. Qt then does
            // not pass that press on after the popup closes; presses elsewhere are passed on as
            // usual.
            m_popup->setAttribute(Qt::WA_NoMouseReplay, button.contains(me->globalPosition().toPoint()));
        }
        return QWidget::eventFilter(watched, event);
    }

    const form::Twips tw = twips();
    // Moves carry buttons(), the buttons held, because button() holds only the button that
    // changed. Positions are local to the part that received the event, not to the whole control.
    auto mouseArgs = [&tw](const QMouseEvent *me, auto emitter) {
        emitter(form::mouseButtonCode(me->type() == QEvent::MouseMove ? me->buttons() : me->button()),
                form::shiftCode(me->modifiers()), tw.toTwipsX(me->position().x()),
                tw.toTwipsY(me->position().y()));
    };
    auto emitMove = [this](int b, int s, double x, double y) { emit MouseMove(b, s, x, y); };
    auto emitDown = [this](int b, int s, double x, double y) { emit MouseDown(b, s, x, y); };

    if (watched == m_imgCbo) {
        switch (type) {
        case QEvent::MouseMove:
            // Moving onto the button shows the hot picture unless it is disabled or already hot.
            if (m_picture != PictureDisabled && m_picture != PictureHot)
                showPicture(PictureHot);
            mouseArgs(static_cast<QMouseEvent *>(event), emitMove);
            break;
        case QEvent::Leave:
            if (m_picture == PictureHot)
                showPicture(PictureNormal);
            break;
        case QEvent::MouseButtonPress:
        // Presses and double-clicks on the button are consumed after toggling the list, so the
        // button raises no MouseDown.
        case QEvent::MouseButtonDblClick:
            dropButtonPressed();
            return true;
        default:
            break;
        }
    } else if (watched == m_texto || watched == m_backMain) {
        switch (type) {
        case QEvent::MouseMove:
            mouseArgs(static_cast<QMouseEvent *>(event), emitMove);
            break;
        case QEvent::MouseButtonPress:
            mouseArgs(static_cast<QMouseEvent *>(event), emitDown);
            break;
        case QEvent::MouseButtonRelease:
            // Click comes only from a release inside the text area. A release on the background
            // raises none.
            if (watched == m_texto && m_texto->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                emit Click();
            break;
        case QEvent::KeyPress:
            if (watched == m_texto) {
                const auto *ke = static_cast<QKeyEvent *>(event);
                emit KeyDown(form::keyCode(ke), form::shiftCode(ke->modifiers()));
                // F4 and Alt+Down (or Alt+Up) open the list from the keyboard; the open list
                // takes the keys from then on (arrows, Enter, Esc, and these to close it).
                const bool alt = ke->modifiers() & Qt::AltModifier;
                // F4 counts only with no modifier except the keypad flag. The keys are consumed
                // even when disabled or already open, after KeyDown has been emitted, so they
                // raise no KeyPress.
                if ((ke->key() == Qt::Key_F4 && !(ke->modifiers() & ~Qt::KeypadModifier))
                    || (alt && (ke->key() == Qt::Key_Down || ke->key() == Qt::Key_Up))) {
                    if (m_picture != PictureDisabled && !isDroppedDown())
                        showDropDown();
                    return true;
                }
                // KeyPress is emitted only for keys that give a nonzero character code.
                if (const int ascii = form::keyAscii(ke))
                    emit KeyPress(ascii);
            }
            break;
        case QEvent::KeyRelease:
            if (watched == m_texto) {
                const auto *ke = static_cast<QKeyEvent *>(event);
                emit KeyUp(form::keyCode(ke), form::shiftCode(ke->modifiers()));
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Layout and look

form::Twips JCombo::twips() const
{
    return form::twipsOf(m_host);
}

QFont JCombo::ambientFont() const
{
    return form::ambientFontOf(m_host, *this);
}

void JCombo::changed(const char *name)
{
    form::notifyPropertyChanged(m_host, *this, name);
}

void JCombo::applyFont()
{
    // The old connection is dropped so a replaced font object no longer reaches this control.
    disconnect(m_fontConnection);
    m_fontConnection = connect(m_font.data(), &form::StdFont::FontChanged, this, [this](const QString &) {
        m_texto->setFont(m_font->toQFont());
        m_list->setFont(m_font->toQFont());
        layoutParts();
    });
    m_texto->setFont(m_font->toQFont());
    m_list->setFont(m_font->toQFont());
}

void JCombo::applyColours()
{
    QPalette pal = m_texto->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Base, drawable(m_backColor));
        pal.setColor(group, QPalette::Text, drawable(m_foreColor));
    }
    // Disabled gets only Base, so disabled text keeps the palette's own greyed Text colour.
    pal.setColor(QPalette::Disabled, QPalette::Base, drawable(m_backColor));
    m_texto->setPalette(pal);
}

void JCombo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void JCombo::layoutParts()
{
    // resize() inside this method raises resizeEvent, which calls back here; the flag stops that
    // nesting. redrawBack runs after the flag is cleared.
    if (m_inLayout)
        return;
    m_inLayout = true;
    const form::Twips tw = twips();
    // The width is raised to at least 400 twips and the height fixed at 315 twips, so any other
    // size set on the control is changed back to this one.
    const QSize field = controls::fieldSize(tw, width());
    if (field != size())
        resize(field);
    const int w = field.width();
    const int h = field.height();
    const double widthTwips = tw.toTwipsX(w);

    // The right margin of 375 twips keeps the text clear of the drop button.
    m_texto->setGeometry(controls::fieldTextBox(tw, field, m_font->Size(), m_texto->font(), 375));

    // The list lies under the background, so only its place matters: its popup opens below it.
    const int listTop = tw.pixelsY(30);
    m_list->setGeometry(0, listTop, w, std::max(1, h - listTop));
    m_backMain->setGeometry(0, 0, w, h);
    // The button's left edge is 285 twips in from the right, and it is centred vertically: with h
    // = 21, (21 - 17) / 2 = 2.
    m_imgCbo->setGeometry(tw.pixelsX(widthTwips - 285), (h - kButtonSize) / 2, kButtonSize, kButtonSize);
    m_inLayout = false;
    redrawBack();
}

void JCombo::redrawBack()
{
    // The background picture is the back colour with a one-pixel border in m_borderColour, which
    // setEnabled switches.
    gdi::Canvas canvas(width(), height(), gdi::fromQColor(drawable(m_backColor)));
    canvas.clear();
    canvas.frameRect({0, 0, width(), height()}, m_borderColour);
    m_backMain->setPixmap(QPixmap::fromImage(canvas.image()));
}

// Stored properties

void JCombo::InitProperties()
{
    m_texto->setText(QStringLiteral("0"));
    m_enabled = false; // stored only: the parts stay enabled
    m_tagCode = false;
    m_fileName.clear();
    m_font = form::StdFont::create(ambientFont());
    applyFont();
    layoutParts();
}

const form::StoredProperties &JCombo::storedProperties()
{
    auto colour = [](Colour c) { return QVariant::fromValue<qint64>(c); };
    static const form::StoredProperties table = {
        {"Text", QStringLiteral("0"), QStringLiteral("0")},
        {"BackColor", colour(gdi::White), colour(gdi::White)},
        {"Font", QVariant(), QVariant()},
        {"ForeColor", colour(gdi::SysWindowText), colour(gdi::SysWindowText)},
        {"ListIndex", -1, -1},
        {"Locked", false, false},
        {"MaxLength", 0, 0},
        {"ToolTipText", QString(), QString()},
        {"FieldName", QString(), QString()},
        {"Enabled", false, false},
        {"TagCode", false, false},
        {"FileName", QString(), QString()},
    };
    return table;
}

void JCombo::ReadProperties(const form::PropertyBag &bag)
{
    // For a property missing from the bag, the value from the stored-property table is used.
    auto absent = [](const char *name) { return form::storedDefault(storedProperties(), name); };
    bool ok = false;
    // When a read fails, ok is false and the current value is kept.
    if (const QString s = bag.readString(kText, absent("Text").toString(), &ok); ok)
        m_texto->setText(s);
    if (const Colour c = bag.readColour(kBackColor, Colour(absent("BackColor").toLongLong()), &ok); ok)
        m_backColor = c;
    if (const Colour c = bag.readColour(kForeColor, Colour(absent("ForeColor").toLongLong()), &ok); ok)
        m_foreColor = c;
    applyColours();
    if (const QFont f = bag.readFont(kFont, ambientFont(), &ok); ok) {
        m_font = form::StdFont::create(f);
        applyFont();
    }
    // The index is checked against the items already in the list when the properties are read.
    if (const int i = bag.readInt(kListIndex, absent("ListIndex").toInt(), &ok); ok && i >= -1 && i <= lastIndex())
        selectItem(i);
    if (const bool b = bag.readBool(kLocked, absent("Locked").toBool(), &ok); ok) {
        m_locked = b;
        m_texto->setReadOnly(b);
    }
    if (const int i = bag.readInt(kMaxLength, absent("MaxLength").toInt(), &ok); ok) {
        m_maxLength = std::max(0, i);
        m_texto->setMaxLength(m_maxLength == 0 ? 32767 : m_maxLength);
    }
    if (const QString s = bag.readString(kToolTipText, absent("ToolTipText").toString(), &ok); ok)
        m_texto->setToolTip(s);
    if (const QString s = bag.readString(kFieldName, absent("FieldName").toString(), &ok); ok)
        m_fieldName = s;
    // The layout runs after the font is read, so the text box is sized with the stored font.
    layoutParts();
    // Stored, not applied: only writing Enabled changes the parts.
    if (const bool b = bag.readBool(kEnabled, absent("Enabled").toBool(), &ok); ok)
        m_enabled = b;
    if (const bool b = bag.readBool(kTagCode, absent("TagCode").toBool(), &ok); ok)
        m_tagCode = b;
    if (const QString s = bag.readString(kFileName, absent("FileName").toString(), &ok); ok)
        m_fileName = s;
}

void JCombo::WriteProperties(form::PropertyBag &bag) const
{
    form::writeStoredProperties(*this, storedProperties(), bag, [&](const char *) {
        bag.writeProperty(kFont, m_font->toQFont(), ambientFont()); // the one entry of its own
    });
}

} // namespace controls
