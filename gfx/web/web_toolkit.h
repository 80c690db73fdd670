#pragma once

// The game in a page: the picture in a <canvas>, keys and mouse from the page's events, text
// through the canvas's own text drawing, the hit sound through Web Audio, gamepads through the
// Gamepad API. Only this folder and the page's main include Emscripten headers.

#include "gfx/toolkit.h"

#include <functional>
#include <memory>

namespace varo {

struct WebOptions {
    int scale = 0; // whole-number picture scale; 0 picks the largest that fits the page
};

class WebToolkit : public ToolkitBackend {
  public:
    // Runs when the browser hides or closes the page, the only warning a page gets before it
    // may be ended; the game's state is between two of its turns then.
    virtual void OnPageHidden(std::function<void()> save) = 0;
};

// Takes the page's <canvas> (Module.canvas, or the element with id "canvas").
std::unique_ptr<WebToolkit> CreateWebToolkit(const WebOptions& options);

} // namespace varo
