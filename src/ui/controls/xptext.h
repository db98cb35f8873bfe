#pragma once

#include "ui/form/stdfont.h"
#include "ui/form/storedproperty.h"
#include "ui/form/twips.h"
#include "ui/gdi/canvas.h"
#include "ui/gdi/colour.h"

#include <QString>
#include <QWidget>

class QLineEdit;

namespace form {
class ControlFactory;
class FormHost;
class PropertyBag;
} // namespace form

namespace controls {

// The toolkit's one-line text field: a Qt line edit (so any input method, Chinese included,
// works) inside a one-pixel border whose colour shows whether the field is enabled. The field is
// at least 400 twips wide and always 315 twips high; the text box sits 75 twips in and 60 down
// (higher for fonts above 8 points) and is 111 twips narrower than the field. Text can also be
// read and written as a number (Value).
//
// Property writes tell the form host (when there is one) the stored name. Change and KeyPress
// come from the text box, synchronously.
class xpText : public QWidget
{
    Q_OBJECT
    // The stored settings of plain types, also reachable by name (the frame recolours every
    // control's "BackColor" this way).
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(bool Locked READ Locked WRITE setLocked)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(double LargeChange READ LargeChange WRITE setLargeChange)
    Q_PROPERTY(int Decimal READ decimal WRITE setDecimal)
    Q_PROPERTY(double Value READ Value WRITE setValue)
public:
    // {name, read when absent, newly placed} in the stored order: the text reads as "Text1"
    // when absent but a newly placed field holds "0"; the font is the form's.
    static const form::StoredProperties &storedProperties();

    // A new field shows "0", enabled, in the host's ambient font (the widget's font without a
    // host). The host is not owned and must outlive the control.
    explicit xpText(form::FormHost *host = nullptr, QWidget *parent = nullptr);

    // Registers the type "xpText": the creator names the control and reads its stored
    // properties.
    static void registerType(form::ControlFactory &factory);

    QString Text() const;
    void setText(const QString &text);
    // Reading: the leading number of the text (0 when there is none). Writing: the text
    // becomes the number's decimal form (up to 15 significant digits, "2.5", "1E+20").
    double Value() const;
    void setValue(double value);
    bool Locked() const { return m_locked; }
    void setLocked(bool locked);
    // Hides QWidget::setEnabled on purpose: the border colour follows. Enabling or disabling
    // the widget itself (as a container does through QWidget::setEnabled) writes it too.
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    double LargeChange() const { return m_largeChange; }
    void setLargeChange(double value);
    // The stored "Decimal" value: kept and saved, no effect.
    qint16 decimal() const { return m_decimal; }
    void setDecimal(qint16 value);
    form::FontRef Font() const { return m_font; }
    void setFont(const form::FontRef &font);
    gdi::Colour BackColor() const { return m_backColor; }
    void setBackColor(gdi::Colour c);
    // The control's window.
    QWidget *hWnd() { return this; }

    // The parts, for the form and for tests.
    QLineEdit *TxtSpin() const { return m_txtSpin; }
    gdi::Colour borderColour() const { return m_borderColour; }
    const gdi::Canvas &canvas() const { return m_canvas; }

    void InitProperties();
    void ReadProperties(const form::PropertyBag &bag);
    void WriteProperties(form::PropertyBag &bag) const;

signals:
    void Change();
    void KeyPress(int KeyAscii);

protected:
    // A field of another height whose text box ends textRightMargin twips short of its right
    // edge (the spin control keeps its arrows there).
    xpText(form::FormHost *host, QWidget *parent, double heightTwips, double textRightMargin);
    // After every layout of the field and every change of the enabled state.
    virtual void partsLaidOut() {}
    virtual void enabledChanged() {}
    form::FormHost *host() const { return m_host; }
    void changed(const char *name);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutParts();
    void redraw();
    void applyFont();
    void applyColours();
    form::Twips twips() const;
    QFont ambientFont() const;

    form::FormHost *m_host = nullptr;
    QLineEdit *m_txtSpin = nullptr;
    form::FontRef m_font;
    QMetaObject::Connection m_fontConnection;
    gdi::Colour m_backColor = gdi::White;
    gdi::Colour m_borderColour;
    bool m_locked = false;
    bool m_enabled = true;
    double m_largeChange = 1;
    qint16 m_decimal = 0;
    bool m_inLayout = false;
    double m_heightTwips = 315;
    double m_textRightMargin = 111;
    gdi::Canvas m_canvas;
};

} // namespace controls
