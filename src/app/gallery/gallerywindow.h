#pragma once

#include "ui/form/widgetformhost.h"

#include <QList>
#include <QWidget>

#include <memory>

namespace frame {
class qxForms;
}

namespace button {
class qxbutton;
}

namespace controls {
class JCombo;
class OptionButton;
class ProgressBars;
class xpText;
class qxFrames;
class VemiXPSpin;
class xpCheckbox;
} // namespace controls

namespace gallery {

// The toolkit's gallery: one skinned window that shows every drawn control in every style and
// state, live: the frame with a switch for its six title-bar styles and a spin for its theme,
// the sixteen button styles (and disabled, toggle and check-box-mode buttons), the progress bar
// themes across and down, combo boxes, text fields, spin controls, check boxes, option buttons
// and the nine group frames (and a disabled one). A developer opens it to see the toolkit; the
// screenshots are taken from it.
class GalleryWindow : public QWidget
{
    Q_OBJECT
public:
    GalleryWindow();
    ~GalleryWindow() override;

    frame::qxForms *frame() const { return m_frame; }
    // The title-bar style switch, one option button per style.
    const QList<controls::OptionButton *> &titleStyleOptions() const { return m_titleStyles; }
    controls::VemiXPSpin *themeSpin() const { return m_theme; }
    const QList<button::qxbutton *> &buttons() const { return m_buttons; }
    const QList<controls::ProgressBars *> &bars() const { return m_bars; }
    const QList<controls::qxFrames *> &groupFrames() const { return m_frames; }
    QList<QWidget *> controlsOfType(const char *className) const;

private:
    // Tells the gallery which stored property a control changed: the switches act on it.
    class Host : public form::WidgetFormHost
    {
    public:
        Host(GalleryWindow *window);
        void propertyChanged(const QString &controlName, const QString &storedName) override;

    private:
        GalleryWindow *m_window;
    };

    void placeFrameControls();
    void placeButtons();
    void placeBars();
    void placeInputs();
    void placeMarks();
    void placeGroupFrames();
    void controlChanged(const QString &controlName, const QString &storedName);
    template <class T>
    T *add(const QString &name, const QRect &geometry);

    std::unique_ptr<Host> m_host;
    frame::qxForms *m_frame = nullptr;
    QList<controls::OptionButton *> m_titleStyles;
    controls::VemiXPSpin *m_theme = nullptr;
    QList<button::qxbutton *> m_buttons;
    QList<controls::ProgressBars *> m_bars;
    QList<controls::qxFrames *> m_frames;
    bool m_building = true;
};

} // namespace gallery
