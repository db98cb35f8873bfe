#pragma once

#include "ui/controls/markcontrol.h"
#include "ui/form/storedproperty.h"

namespace form {
class ControlFactory;
class PropertyBag;
} // namespace form

namespace controls {

// The toolkit's option (radio) button: a round mark (clear or set; normal, hover, pressed and
// disabled looks) and a caption. A click sets it and clears every other option button in the
// same container with the same Group value; clicking a set one changes nothing. Space works
// the mark from the keyboard (its press raises KeyPress and Click, its release sets the
// option). Timer1 restores the normal mark once the pointer has left. Events are signals,
// raised synchronously; X and Y are twips of the control.
class OptionButton : public MarkControl
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(bool Value READ Value WRITE setValue)
    Q_PROPERTY(bool Group READ Group WRITE setGroup)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor)
public:
    // A new control: clear, enabled, Group false, caption "Option", the host's ambient font.
    explicit OptionButton(form::FormHost *host = nullptr, QWidget *parent = nullptr);

    static void registerType(form::ControlFactory &factory);
    // {name, read when absent, newly placed}, in the order they are read and written.
    static const form::StoredProperties &storedProperties();

    bool Value() const { return m_value; }
    void setValue(bool value);
    // The key that ties option buttons of one container together; written without a notice.
    bool Group() const { return m_group; }
    void setGroup(bool group) { m_group = group; }
    // Hides QWidget::setEnabled on purpose: the mark and the caption colour follow.
    void setEnabled(bool enabled);
    bool isMouseDown() const { return m_mouseDown; }

    void InitProperties();
    void ReadProperties(const form::PropertyBag &bag);
    void WriteProperties(form::PropertyBag &bag) const;

signals:
    void Click();

protected:
    QImage markImage(int index) const override;
    void pointerLeft() override;
    void markMouseDown(int button, int shift, QPointF twips) override;
    void markMouseMove(int buttons, int shift, QPointF twips) override;
    void markMouseUp(int button, int shift, QPointF twips) override;
    void markClick() override;
    gdi::Colour disabledLabelColour() const override { return gdi::SysGrayText; }
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showLook(MarkLook look);
    void refreshLabel();
    // Clears the others of the same container and group, then sets this one.
    void selectInGroup();

    bool m_value = false;
    bool m_group = false;
    bool m_mouseDown = false;
};

} // namespace controls
