#pragma once

#include "ui/form/stdfont.h"
#include "ui/form/storedproperty.h"
#include "ui/form/twips.h"
#include "ui/gdi/colour.h"

#include <QImage>
#include <QString>
#include <QVector>
#include <QWidget>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace form {
class ControlFactory;
class FormHost;
class PropertyBag;
} // namespace form

namespace controls {

// The toolkit's combo box: a one-line text area (a Qt line edit, so any input method, Chinese
// included, works), a drop button drawn from four pictures (normal, pointer over it, pressed,
// disabled) and a list that drops down below the control. The control is at least 400 twips
// wide and always 315 twips high.
//
// With TagCode true each of the first 100 items carries a code beside its shown text: an item
// is given as code "=" text ("07=Book"). The items can be saved to a text file, one per line,
// and loaded back.
//
// Events are synchronous signals. Change follows every change of the text area's text (typing
// or an operation that puts a text there) and is raised once more after AddItem, UpdateItem
// and SetTagCode. Mouse and key events come unchanged from the text area and the control's
// surface (MouseMove also from the drop button); X and Y are twips from the part's corner.
// Property writes tell the form host (when there is one) the stored name.
class JCombo : public QWidget
{
    Q_OBJECT
    // The stored settings of plain types, also reachable by name (the frame recolours every
    // control's "BackColor" this way).
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(bool Locked READ Locked WRITE setLocked)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
    Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE setToolTipText)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(int ListIndex READ ListIndex WRITE setListIndex)
    Q_PROPERTY(QString FieldName READ FieldName WRITE setFieldName)
    Q_PROPERTY(bool TagCode READ TagCode WRITE setTagCode)
    Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
public:
    // {name, read when absent, newly placed} in the stored order; the font is the form's.
    static const form::StoredProperties &storedProperties();

    static constexpr int CodeCount = 100;
    enum Picture { PictureNormal = 0, PictureHot = 1, PicturePressed = 2, PictureDisabled = 3 };

    // A new control shows "0" and starts with Enabled false, TagCode false and no FileName,
    // its parts enabled. The host is not owned and must outlive the control.
    explicit JCombo(form::FormHost *host = nullptr, QWidget *parent = nullptr);

    // Registers the type "JCombo": the creator names the control and reads its stored
    // properties.
    static void registerType(form::ControlFactory &factory);

    QString Text() const;
    void setText(const QString &text);
    gdi::Colour BackColor() const { return m_backColor; }
    void setBackColor(gdi::Colour c);
    gdi::Colour ForeColor() const { return m_foreColor; }
    void setForeColor(gdi::Colour c);
    form::FontRef Font() const { return m_font; }
    void setFont(const form::FontRef &font);
    // -1 for none. Setting a valid index selects the item and copies its text into the text
    // area; other values are ignored.
    int ListIndex() const;
    void setListIndex(int index);
    int ListCount() const;
    bool Locked() const { return m_locked; }
    void setLocked(bool locked);
    // 0 for no limit.
    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int length);
    QString ToolTipText() const;
    void setToolTipText(const QString &text);
    QString FieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    // Hides QWidget::setEnabled on purpose: enables the text area, chooses the normal or the
    // disabled button picture and the border colour. The control's widget stays enabled.
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool TagCode() const { return m_tagCode; }
    void setTagCode(bool on);
    int SelStart() const;
    int SelLength() const;
    QString SelText() const;
    // Empty: the program's folder, "/", the control's name and ".Txt".
    QString FileName() const { return m_fileName; }
    void setFileName(const QString &path);
    // The text area's window.
    QWidget *hWnd() const;

    // Index: missing appends; negative counts as 0; beyond the last item counts as missing.
    void AddItem(const QString &Item, std::optional<int> Index = std::nullopt);
    void UpdateItem(const QString &Item, int Index);
    // The last item when Index is missing; code "=" text for the first 100 items while TagCode
    // is true; empty for an empty list or an index out of range.
    QString GetItem(std::optional<int> Index = std::nullopt) const;
    // The last item when Index is missing; an index out of range removes nothing.
    void RemoveItem(std::optional<int> Index = std::nullopt);
    void Clear();
    QString GetTagCode() const;
    // Selects the first item from StartingFromIndex (up to item 99) whose code equals TgCode
    // (trimmed, any letter case) and moves StartingFromIndex past it (0 past the end). Without
    // a match nothing is selected and the text area is emptied.
    bool SetTagCode(const QString &TgCode, int &StartingFromIndex);
    bool SetTagCode(const QString &TgCode);
    // Writes every item as a line ended by CR LF (UTF-8), replacing the file atomically; a
    // file error ends the save silently.
    void SaveToFile();
    // Replaces the items by the lines of the file; false (items unchanged) for a missing,
    // unreadable or empty file, or one without an item line.
    bool LoadedFromFile();

    // The drop-down list: whether it shows, and opening or closing it as the drop button does.
    // A press on the drop button opens it and it stays open after the release; F4 and Alt+Down
    // in the text area open it too. The item the text area shows is highlighted in it.
    bool isDroppedDown() const;
    void showDropDown();
    void hideDropDown();

    // The parts, for tests and for the look.
    QLineEdit *JTexto() const { return m_texto; }
    QLabel *JImgCbo() const { return m_imgCbo; }
    QComboBox *itemList() const { return m_list; }
    int picture() const { return m_picture; }
    static QImage Img(int index);
    gdi::Colour borderColour() const { return m_borderColour; }
    // The code stored for an item index 0..99 (empty beyond).
    QString code(int index) const;

    void InitProperties();
    void ReadProperties(const form::PropertyBag &bag);
    void WriteProperties(form::PropertyBag &bag) const;

signals:
    void Click();
    void Change();
    void MouseMove(int Button, int Shift, double X, double Y);
    void MouseDown(int Button, int Shift, double X, double Y);
    void KeyPress(int KeyAscii);
    void KeyDown(int KeyCode, int Shift);
    void KeyUp(int KeyCode, int Shift);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Split
    {
        QString code;
        QString text;
    };
    static std::optional<Split> splitItem(const QString &item);
    void showPicture(int index);
    void dropButtonPressed();
    void layoutParts();
    void redrawBack();
    void applyFont();
    void applyColours();
    void changed(const char *name);
    void selectItem(int index);
    QString defaultFileName() const;
    form::Twips twips() const;
    QFont ambientFont() const;
    int lastIndex() const { return ListCount() - 1; }

    form::FormHost *m_host = nullptr;
    QComboBox *m_list = nullptr;
    QLabel *m_backMain = nullptr;
    QLineEdit *m_texto = nullptr;
    QLabel *m_imgCbo = nullptr;
    QWidget *m_popup = nullptr;
    int m_picture = PictureNormal;

    QVector<QString> m_codes = QVector<QString>(CodeCount);
    int m_lastCode = -1;
    bool m_tagCode = false;
    bool m_enabled = false;
    bool m_locked = false;
    int m_maxLength = 0;
    QString m_fieldName;
    QString m_fileName;
    gdi::Colour m_backColor = gdi::White;
    gdi::Colour m_foreColor = gdi::SysWindowText;
    gdi::Colour m_borderColour;
    form::FontRef m_font;
    QMetaObject::Connection m_fontConnection;
    bool m_inLayout = false;
    // The release of the press that opened the list is not the list's to act on.
    bool m_keepNextRelease = false;
};

} // namespace controls
