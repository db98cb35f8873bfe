#pragma once

namespace gdi {

// Registers the font substitutions of the toolkit with Qt ("宋体", "SimSun", "Tahoma" and
// "MS Sans Serif" to families that Debian ships), so that text looks the same whatever other
// fonts a machine has. Call once after the QApplication exists and before any text is drawn;
// calling it again changes nothing.
void registerFontSubstitutions();

} // namespace gdi
