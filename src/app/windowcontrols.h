#pragma once

namespace form {
class ControlFactory;
}

namespace app {

// Registers every control type the program's windows are built from: the toolkit's drawn
// controls, the platform's plain ones and the browser window's page view ("WebBrowser").
void registerWindowControls(form::ControlFactory &factory);

} // namespace app
