#include "shell/drag.h"

namespace varo {

void DragWindow(Game& g) { g.tk->BeginWindowDrag(); }

void SetUpDragAreas(Game& g) {
    const PictureRect areas[] = {
        {0, kMenuBarHeight, kPanelLeft, 320},                                   // Display
        {kPanelLeft, kMenuBarHeight, kClientWidth - kPanelLeft, kClientHeight}, // Picture1
    };
    g.tk->SetDragAreas(areas);
}

// Every control of the client area drags the window with the left button.
void ControlMouseDown(Game& g, Control control, int Button) {
    if (control != Control::None && (Button & 1)) DragWindow(g);
}

} // namespace varo
