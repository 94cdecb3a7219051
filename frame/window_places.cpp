/*
 * Turns window geometry into INI text and back, and fits remembered places to the screens and
 * client area of the moment. Reading goes from the file's bytes through the parser into a
 * WindowPlaces value, which the placement functions then query without touching the file. Saving
 * runs the same path both ways under a lock: read, parse, change one entry, format, rewrite. The
 * order of the channel list is its only record of age, so parsing, formatting and remembering all
 * have to preserve it.
 */
#include "frame/window_places.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "core/settings/ini.h"
#include "core/settings/local_directories.h"
#include "core/text/letter_case.h"
#include "store/store.h"

namespace quorvel {

namespace {

// FormatWindowPlaces writes these section names as literals of its own, so a change here has to be
// made there too, or saved places are no longer found.
constexpr std::string_view kMainSection = "Main";
constexpr std::string_view kChannelSection = "Channels";

// Reads one decimal number (a minus allowed) and the comma after it, if any.
std::optional<int> TakeNumber(std::string_view& text) {
    // from_chars takes no leading blanks or plus sign, and a number too large for int is an error.
    // A failure leaves text where it was; success on "12,30" gives 12 and leaves "30".
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()));
    if (!text.empty() && text.front() == ',') text.remove_prefix(1);
    return value;
}

// "left,top,width,height" at the front of text, which keeps what follows.
std::optional<FrameRect> TakeRect(std::string_view& text) {
    // Separate statements fix the order of the reads, since each one advances text. From
    // "10,20,300,200,Lobby" they leave "Lobby" for the caller.
    const std::optional<int> x = TakeNumber(text);
    const std::optional<int> y = TakeNumber(text);
    const std::optional<int> width = TakeNumber(text);
    const std::optional<int> height = TakeNumber(text);
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    return FrameRect{*x, *y, *width, *height};
}

// No comma follows the height, so the main window's line ends here and a channel's line adds its
// own before the name.
std::string RectText(const FrameRect& rect) {
    return std::to_string(rect.x) + ',' + std::to_string(rect.y) + ',' +
           std::to_string(rect.width) + ',' + std::to_string(rect.height);
}

// Touching edges count as inside: a window filling the screen exactly is contained.
bool Contains(const FrameRect& outer, const FrameRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace

WindowPlaces ParseWindowPlaces(std::string_view content) {
    WindowPlaces places;
    const IniLookup mainPlace = FindIniValue(content, kMainSection, "Place");
    std::string_view mainText = mainPlace.value;
    if (const std::optional<FrameRect> rect = TakeRect(mainText); mainPlace.found && rect) {
        const IniLookup maximized = FindIniValue(content, kMainSection, "Maximized");
        places.main = MainWindowPlace{*rect, EqualsNoCase(maximized.value, "True")};
    }
    // Entries are looked up by number, so a gap or a bad line does not end the search, and the
    // list comes out in number order, most recent first.
    for (std::size_t i = 1; i <= kRememberedChannelWindows; ++i) {
        const IniLookup entry = FindIniValue(content, kChannelSection, std::to_string(i));
        if (!entry.found) continue;
        std::string_view text = entry.value;
        const std::optional<FrameRect> rect = TakeRect(text);
        // What remains after the four numbers is the name, commas included, which is why it stands
        // last on the line.
        if (!rect || text.empty()) continue;
        places.channels.push_back({std::string(text), *rect});
    }
    return places;
}

std::string FormatWindowPlaces(const WindowPlaces& places) {
    std::string text;
    if (places.main) {
        text += "[Main]\r\nPlace=" + RectText(places.main->rect) + "\r\nMaximized=";
        text += places.main->maximized ? "True\r\n" : "False\r\n";
    }
    if (!places.channels.empty()) text += "[Channels]\r\n";
    // Numbers restart at 1 on each write, closing gaps left by skipped entries.
    std::size_t number = 0;
    for (const ChannelWindowPlace& place : places.channels) {
        if (++number > kRememberedChannelWindows) break;
        text += std::to_string(number) + '=' + RectText(place.rect) + ',' + place.longName + "\r\n";
    }
    return text;
}

std::optional<MainWindowPlace> RestoredMainWindow(const std::optional<MainWindowPlace>& stored,
                                                  const std::vector<FrameRect>& screens) {
    // Screens are tested one at a time, so a window spanning two gets the default placement. On a
    // screen 1920 wide from 0, a window at 1800 with width 300 ends at 2100 and is refused.
    if (!stored || stored->rect.width <= 0 || stored->rect.height <= 0) return std::nullopt;
    // Half on a screen that is still there is not enough: the title bar may
    // be on the half that went, and then the window cannot be moved back.
    const bool onAScreen = std::ranges::any_of(
        screens, [&stored](const FrameRect& screen) { return Contains(screen, stored->rect); });
    if (!onAScreen) return std::nullopt;
    return stored;
}

FrameRect ClampIntoArea(const FrameRect& rect, const FrameRect& area) {
    FrameRect clamped = rect;
    // Size comes before position, because the position's upper limit is worked out from the
    // clamped size and so cannot fall below area.x or area.y. In an 800 by 600 area at 0,0, a 300
    // wide window at x 700 keeps its width and moves to 500.
    clamped.width = std::clamp(rect.width, 0, std::max(0, area.width));
    clamped.height = std::clamp(rect.height, 0, std::max(0, area.height));
    clamped.x = std::clamp(rect.x, area.x, area.x + std::max(0, area.width) - clamped.width);
    clamped.y = std::clamp(rect.y, area.y, area.y + std::max(0, area.height) - clamped.height);
    return clamped;
}

std::optional<FrameRect> ChannelWindowPlaceIn(const WindowPlaces& places, std::string_view longName,
                                              const FrameRect& area) {
    // A frame with no client area yet has nowhere to put a remembered place.
    if (area.width <= 0 || area.height <= 0) return std::nullopt;
    const auto found = std::ranges::find_if(places.channels, [longName](const auto& place) {
        return EqualsNoCase(place.longName, longName);
    });
    if (found == places.channels.end()) return std::nullopt;
    return ClampIntoArea(found->rect, area);
}

void RememberChannelWindow(WindowPlaces& places, std::string_view longName, const FrameRect& rect) {
    if (longName.empty() || rect.width <= 0 || rect.height <= 0) return;
    // A name that would break its line in the file could plant entries of
    // its own there; no channel name holds one, so it is simply not kept.
    if (longName.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return;
    // Removing the old entry first keeps one per name, whatever its letter case, and lets a
    // reopened channel move up without pushing another out.
    std::erase_if(places.channels,
                  [longName](const auto& place) { return EqualsNoCase(place.longName, longName); });
    places.channels.insert(places.channels.begin(), {std::string(longName), rect});
    if (places.channels.size() > kRememberedChannelWindows) {
        // New entries go in at the front, so the cut falls on the oldest: a new name added to 50
        // drops the last.
        places.channels.resize(kRememberedChannelWindows);
    }
}

WindowPlaceFile::WindowPlaceFile(std::string file) : m_file(std::move(file)) {}

WindowPlaces WindowPlaceFile::Read() const {
    if (m_file.empty()) return {};
    std::string content;
    // A missing file is the first start: every window takes its default place.
    if (!ReadWholeFile(m_file, content).ok()) return {};
    return ParseWindowPlaces(content);
}

template <typename Change>
void WindowPlaceFile::Update(Change change) const {
    if (m_file.empty()) return;
    const std::size_t slash = m_file.rfind('/');
    // A file directly under the root, or a bare file name, has no directory to make.
    if (slash != std::string::npos && slash > 0) {
        static_cast<void>(MakeDirectories(m_file.substr(0, slash)));
    }
    static_cast<void>(WithRewriteLock(m_file, [&]() -> StoreResult {
        std::string content;
        // Returning here on a failed read keeps the rewrite from replacing the file with only the
        // new entry.
        if (const StoreResult read = ReadWholeFile(m_file, content); !read.ok()) return read;
        WindowPlaces places = ParseWindowPlaces(content);
        change(places);
        // The text is built afresh from the parsed places, so lines the parser passed over are not
        // carried into the new file.
        return AtomicRewrite(m_file, FormatWindowPlaces(places));
    }));
}

void WindowPlaceFile::SaveMainWindow(const MainWindowPlace& place) const {
    Update([&place](WindowPlaces& places) { places.main = place; });
}

void WindowPlaceFile::SaveChannelWindow(std::string_view longName, const FrameRect& rect) const {
    // A name or size that RememberChannelWindow refuses leaves the places unchanged, though the
    // file is still rewritten from them.
    Update([&](WindowPlaces& places) { RememberChannelWindow(places, longName, rect); });
}

}  // namespace quorvel
