#pragma once

// Where the person last had the main window and each channel window, so
// that the program opens the way it was left. Kept in a file of the user's
// own on this machine, beside the comfort settings: a window's place on one
// desktop means nothing to anybody else, so none of it goes to the chat root.
// Everything here is arithmetic and text; the widgets only report their
// geometry and move to what comes back.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/window_arrangement.h"

namespace quorvel {

// The channels whose window places are kept; the one used longest ago goes
// first, so the file never grows with every channel ever visited.
inline constexpr std::size_t kRememberedChannelWindows = 50;

struct MainWindowPlace {
    FrameRect rect;  // the normal, not maximized, geometry, in screen pixels
    bool maximized = false;

    bool operator==(const MainWindowPlace&) const = default;
};

// One channel window's geometry within the main window's client area,
// keyed by the channel's long name.
struct ChannelWindowPlace {
    std::string longName;  // Windows-1252 bytes, as the channel's name file holds it
    FrameRect rect;

    bool operator==(const ChannelWindowPlace&) const = default;
};

struct WindowPlaces {
    std::optional<MainWindowPlace> main;
    std::vector<ChannelWindowPlace> channels;  // the most recently closed first

    bool operator==(const WindowPlaces&) const = default;
};

// The file's text and back. A line that cannot be read (no numbers, no
// name, an empty size) is passed over, so a hand-edited file loses only
// that window's place.
[[nodiscard]] WindowPlaces ParseWindowPlaces(std::string_view content);
[[nodiscard]] std::string FormatWindowPlaces(const WindowPlaces& places);

// Where the main window goes on start: the stored place when it lies wholly
// on one of the screens there are now; nothing, for the default placement,
// when nothing is stored or the screen it was on has gone.
[[nodiscard]] std::optional<MainWindowPlace> RestoredMainWindow(
    const std::optional<MainWindowPlace>& stored, const std::vector<FrameRect>& screens);

// rect made to fit area: no larger than it, then moved in until it lies
// wholly inside. Used for a channel window in a main window that may have
// become smaller since the place was stored.
[[nodiscard]] FrameRect ClampIntoArea(const FrameRect& rect, const FrameRect& area);

// The place a channel window opening on longName takes in area; nothing for
// a channel not seen before, which gets the frame's usual placement. Long
// names match without regard to letter case, as channel names do.
[[nodiscard]] std::optional<FrameRect> ChannelWindowPlaceIn(const WindowPlaces& places,
                                                            std::string_view longName,
                                                            const FrameRect& area);

// The channel window on longName closed at rect: its entry moves to the
// front with the new place, and the oldest beyond the bound are let go.
void RememberChannelWindow(WindowPlaces& places, std::string_view longName, const FrameRect& rect);

// The file of the places. Each save reads the file again under its rewrite
// lock and changes only its own entry, so two copies of the program of one
// person, closing windows at the same time, keep each other's places.
class WindowPlaceFile {
  public:
    // file: in the user's own configuration directory; empty when there is
    // none, and then nothing is remembered.
    explicit WindowPlaceFile(std::string file);

    const std::string& file() const { return m_file; }

    [[nodiscard]] WindowPlaces Read() const;
    // Nobody is told of a save that failed: the windows simply open in the
    // default places next time.
    void SaveMainWindow(const MainWindowPlace& place) const;
    void SaveChannelWindow(std::string_view longName, const FrameRect& rect) const;

  private:
    template <typename Change>
    void Update(Change change) const;

    std::string m_file;
};

}  // namespace quorvel
