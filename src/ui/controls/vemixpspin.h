#pragma once

#include "ui/controls/xptext.h"
#include "ui/form/storedproperty.h"

class QLabel;

namespace controls {

// The toolkit's spin control: the one-line number field of xpText (text box TxtSpin, border
// ShapeBorder) with an up and a down arrow (ImgUp, ImgDown) at its right edge. The field is at
// least 400 twips wide and always 330 high. A click on the up arrow adds LargeChange to Value
// while Value is below Max, the down arrow subtracts it while Value is above Min; the result
// is not clamped, so one step may pass either bound. The arrows show hover and pressed looks.
class VemiXPSpin : public xpText
{
    Q_OBJECT
    Q_PROPERTY(int Max READ Max WRITE setMax)
    Q_PROPERTY(int Min READ Min WRITE setMin)
    Q_PROPERTY(double Value READ Value WRITE setValue)
public:
    explicit VemiXPSpin(form::FormHost *host = nullptr, QWidget *parent = nullptr);

    static void registerType(form::ControlFactory &factory);
    // {name, read when absent, newly placed}, in the order they are read and written.
    static const form::StoredProperties &storedProperties();

    int Max() const { return m_max; }
    void setMax(int value);
    int Min() const { return m_min; }
    void setMin(int value);

    QLabel *ImgUp() const { return m_up; }
    QLabel *ImgDown() const { return m_down; }
    // The image array indices the arrows show (SpinArrowImage).
    int upImage() const { return m_upImage; }
    int downImage() const { return m_downImage; }

    // The arrows' clicks, as a click on them runs them.
    void ImgUp_Click();
    void ImgDown_Click();

    void InitProperties();
    void ReadProperties(const form::PropertyBag &bag);
    void WriteProperties(form::PropertyBag &bag) const;

protected:
    void partsLaidOut() override;
    void enabledChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void showArrows(int up, int down);
    void restoreNormal();

    QLabel *m_up;
    QLabel *m_down;
    int m_upImage = -1;
    int m_downImage = -1;
    int m_max = 32000;
    int m_min = -32000;
};

} // namespace controls
