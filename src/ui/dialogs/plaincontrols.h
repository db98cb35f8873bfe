#pragma once

namespace form {
class ControlFactory;
}

// The platform's plain controls of the program's windows, made from their stored layout:
//   "Label"   QLabel      Caption, Font, ToolTipText, WordWrap, Alignment (0 left, 1 right, 2 centre)
//   "Frame"   QGroupBox   Caption, Font, ToolTipText
//   "ListBox" QListWidget Font, ToolTipText
//   "Line"    LineShape   X1, Y1, X2, Y2 (twips in the container), BorderColor
// A control without a Font takes its container's.
namespace dialogs {

void registerPlainControls(form::ControlFactory &factory);

} // namespace dialogs
