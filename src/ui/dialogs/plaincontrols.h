#pragma once

namespace form {
class ControlFactory;
}

// The platform's plain controls of the program's windows, made from their stored layout:
//   "Label"   QLabel      Caption, Font, ToolTipText, WordWrap, Alignment (0 left, 1 right, 2 centre)
//   "Frame"   FrameBox    Caption, Font, ToolTipText
//   "ListBox" QListWidget Font, ToolTipText
//   "Line"    LineShape   X1, Y1, X2, Y2 (twips in the container), BorderColor
// A control without a Font takes its container's.
namespace dialogs {

void registerPlainControls(form::ControlFactory &factory);

// Every control type a window of the program is built from: the plain ones above and the
// toolkit's drawn ones ("qxForms", "qxbutton", "ProgressBars", "JCombo", "xpText"). The
// frame's creator only makes it: the window reads its stored properties once the controls it
// contains exist, as its load relayouts them.
void registerWindowControls(form::ControlFactory &factory);

} // namespace dialogs
