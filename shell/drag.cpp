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

void ControlMouseDown(Game& g, std::string_view control, int Button) {
    static constexpr std::string_view kDragControls[] = {
        "Display", "Picture1",     "Label1",     "Label2",    "Label3",    "Label6",
        "Label8",  "LabelHISCORE", "LabelSCORE", "LabelLIFE", "LabelPOWER"};
    for (std::string_view c : kDragControls)
        if (c == control && (Button & 1)) DragWindow(g);
}

} // namespace varo
