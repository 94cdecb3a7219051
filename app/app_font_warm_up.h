#pragma once

// The toolkit's font database, filled on a thread of its own while sign-on
// runs and the main window is built. The channel list cannot be laid out
// before it is filled (every text is measured in a font it names), and
// filling it, reading the system's font configuration first, is the largest
// single step of a start; on a second processor it no longer stands between
// start and the first window. The database is the toolkit's, shared by all
// threads and guarded there, so the windows later find it filled.

#include <thread>

namespace quorvel {

class ChannelWindows;
class ChatMDIForm;

class FontDatabaseWarmUp {
  public:
    // Only once the application object exists: the database belongs to it.
    FontDatabaseWarmUp();
    FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
    FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;
    FontDatabaseWarmUp(FontDatabaseWarmUp&&) = delete;
    FontDatabaseWarmUp& operator=(FontDatabaseWarmUp&&) = delete;
    // Waits: the database must not be filled while the application goes.
    ~FontDatabaseWarmUp();

    // Returns once the database is filled.
    void Wait();

  private:
    std::thread m_filler;
};

// The main window's hidden font window and its channel list, built around
// the wait for fonts: the font window first (every window copies its fonts
// from it), then the main window's frame to the window system while the
// database is still being filled, and the channel list, which measures its
// texts as it is built, once it is filled.
void BuildFirstWindows(ChatMDIForm& main, ChannelWindows& windows, FontDatabaseWarmUp& fonts);

}  // namespace quorvel
