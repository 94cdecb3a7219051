#pragma once

// The text of a channel window's message area, held as bytes. The widget
// shows it; the engine decides what it holds. Lines are ended by CR LF.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

inline constexpr std::size_t kMessageAreaLimit = 20000;
inline constexpr std::size_t kMessageAreaKept = 10000;

// The line under the history lines a window opens with.
inline constexpr std::string_view kEarlierMark = "--- earlier ---";

// "[14:05] ": the time a line was shown, in front of it when the person asks.
std::string LineTimeStamp(const std::tm& when);

// What the widget has to do to catch up with the text.
struct MessageAreaChange {
    bool replaced = false;  // show text() anew
    std::string appended;   // otherwise: add these bytes at the end
};

class MessageArea {
  public:
    MessageArea();

    // Appends one line (made visible first) and its line end. Beyond the
    // limit the area is cut to its last characters before the line is added.
    void ShowLine(std::string_view line);
    // Tells the user, a line each, which members a line of his did not reach.
    void ShowUndelivered(const std::vector<std::string>& names);
    // Puts lines of the person's history before everything shown, and
    // kEarlierMark after them, apart from the new conversation. They are
    // neither stamped nor handed to the line sink: the history has them.
    void ShowEarlierLines(const std::vector<std::string>& lines);
    void Clear();

    // How many of the first lines came from the history (with their mark),
    // as many as are left of them after a cut; the widget draws them dimmed.
    std::size_t earlierLines() const;

    const std::string& text() const { return m_text; }
    // Grows with every change.
    std::uint64_t revision() const { return m_revision; }
    // What changed between the widget's last rendered revision and now.
    MessageAreaChange ChangesSince(std::uint64_t seenRevision) const;

    // Called after every change, so a widget can draw a line before a modal
    // message box of the same tick covers the window.
    void SetListener(std::function<void()> listener) { m_listener = std::move(listener); }
    // Hears every line as it is shown, for the person's own history.
    void SetLineSink(std::function<void(std::string_view)> sink) { m_lineSink = std::move(sink); }
    // What goes in front of every line shown from now on ("[14:05] "), none
    // when empty. The sink still gets the line itself: the history keeps
    // its own date and time.
    void SetStamp(std::function<std::string()> stamp) { m_stamp = std::move(stamp); }

    // While a run of lines is gathered, the listener hears of its changes
    // once, when the run ends: a burst of lines is drawn in one go rather
    // than line by line, and a cut within the run is drawn once.
    void BeginRun() { m_gathering = true; }
    void EndRun();

  private:
    void Changed();

    std::string m_text;
    // The bytes at the front of the text that came from the history.
    std::size_t m_earlierLength = 0;
    std::uint64_t m_revision = 0;
    // Revision of the last whole-text replacement, and the text's length after
    // it and after every append since (so any later revision maps to an offset).
    std::uint64_t m_replacedAt = 0;
    std::vector<std::size_t> m_lengthAfter;
    std::function<void()> m_listener;
    std::function<void(std::string_view)> m_lineSink;
    std::function<std::string()> m_stamp;
    bool m_gathering = false;
    bool m_changedInRun = false;
};

// Gathers the lines of one stretch of code into a run, whichever way it ends.
class MessageRun {
  public:
    explicit MessageRun(MessageArea& area) : m_area(area) { m_area.BeginRun(); }
    ~MessageRun() { m_area.EndRun(); }
    MessageRun(const MessageRun&) = delete;
    MessageRun& operator=(const MessageRun&) = delete;

  private:
    MessageArea& m_area;
};

}  // namespace quorvel
