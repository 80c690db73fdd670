#pragma once

// The game in a page: the picture in a <canvas>, keys and mouse from the page's events, text
// through the canvas's own text drawing, the hit sound through Web Audio, gamepads through the
// Gamepad API. Only this folder and the page's main include Emscripten headers.

#include "gfx/toolkit.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace varo {

struct WebOptions {
    int scale = 0; // whole-number picture scale; 0 picks the largest that fits the page
    std::size_t largestReplay = 0; // a larger file is refused before it is read
};

class WebToolkit : public ToolkitBackend {
  public:
    // Runs when the browser hides or closes the page, the only warning a page gets before it
    // may be ended; the game's state is between two of its turns then.
    virtual void OnPageHidden(std::function<void()> save) = 0;
    // A replay the player opened in the page (its file picker, or a file dropped on it): the
    // game is ended as a closed window ends it, and where its exit path would end the program,
    // `play` gets the file, put at `path` in the program's memory under the player's `name`.
    // It returns true when the page should wait for the player before it goes back to the game
    // (an outcome to read), false to go back at once.
    virtual void
    OnReplayChosen(std::function<bool(const std::string& path, const std::string& name)> play) = 0;
    // Says on the page how the replay being played has ended: `brief` in the page's footer,
    // `whole` where the player asks for more.
    virtual void ShowReplayOutcome(const std::string& brief, const std::string& whole) = 0;
    // Offers a file the game made as a download (each game's recording).
    virtual void OfferDownload(const std::string& name, std::string_view bytes) = 0;
};

// Takes the page's <canvas> (Module.canvas, or the element with id "canvas").
std::unique_ptr<WebToolkit> CreateWebToolkit(const WebOptions& options);

} // namespace varo
