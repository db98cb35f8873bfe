#pragma once

#include <QImage>

namespace controls {

// The small pictures of the check box, the option button and the spin control, drawn once in
// code (they are the controls' design resources: fixed images, not themed).

// The looks a mark shows, in the order of the image arrays.
enum class MarkLook { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

// The check box's twelve 13 x 13 box images: index 4 * value + look (value 0 clear, 1 set,
// 2 third state).
QImage checkBoxImage(int index);
constexpr int checkBoxImageIndex(int value, MarkLook look) { return 4 * value + static_cast<int>(look); }

// The option button's eight 13 x 13 mark images: index look for a clear option, 4 + look for a
// set one.
QImage optionMarkImage(int index);
constexpr int optionMarkIndex(bool value, MarkLook look) { return (value ? 4 : 0) + static_cast<int>(look); }

// The spin control's eight 16 x 10 arrow images, by the index the control's image array uses.
enum SpinArrowImage {
    DownHover = 0,
    DownNormal = 1,
    UpNormal = 2,
    DownPressed = 3,
    UpPressed = 4,
    UpHover = 5,
    UpDisabled = 6,
    DownDisabled = 7,
};
QImage spinArrowImage(int index);

} // namespace controls
