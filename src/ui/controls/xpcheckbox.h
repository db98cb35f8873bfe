#pragma once

#include "ui/controls/markcontrol.h"
#include "ui/form/storedproperty.h"

namespace form {
class ControlFactory;
class PropertyBag;
} // namespace form

namespace controls {

// The toolkit's three-state check box: a box image (value 0 clear, 1 set, 2 third state; each
// in a normal, hover, pressed and disabled look) and a caption. A click raises Click and then
// steps the value (1 and 2 become 0, 0 becomes 1); keys never change it. Hover and press looks
// follow the pointer; Timer1 notices that the pointer has left, restores the normal look and
// raises MouseLeave once. Events are signals, raised synchronously; X and Y are twips of the
// control.
class xpCheckbox : public MarkControl
{
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor)
public:
    static constexpr gdi::Colour DisabledTextColour = gdi::rgb(161, 161, 146);

    // A new control: value 0, enabled, the host's ambient font, caption the control's name.
    explicit xpCheckbox(form::FormHost *host = nullptr, QWidget *parent = nullptr);

    static void registerType(form::ControlFactory &factory);
    // {name, read when absent, newly placed}, in the order they are read.
    static const form::StoredProperties &storedProperties();

    int Value() const { return m_value; }
    void setValue(int value);
    // Hides QWidget::setEnabled on purpose: the image and the caption colour follow.
    void setEnabled(bool enabled);

    void InitProperties();
    void ReadProperties(const form::PropertyBag &bag);
    void WriteProperties(form::PropertyBag &bag) const;

signals:
    void Click();
    void KeyDown(short KeyCode, short Shift);
    void MouseLeave();

protected:
    QImage markImage(int index) const override;
    void pointerLeft() override;
    void markMouseDown(int button, int shift, QPointF twips) override;
    void markMouseMove(int buttons, int shift, QPointF twips) override;
    void markMouseUp(int button, int shift, QPointF twips) override;
    void markClick() override;
    gdi::Colour disabledLabelColour() const override { return DisabledTextColour; }
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showLook(MarkLook look);

    int m_value = 0;
};

} // namespace controls
