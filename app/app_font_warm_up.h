#pragma once

// The system's font configuration, read on a thread of its own while sign-on
// runs and the main window is built. The channel list cannot be laid out
// before it is read (every text is measured in a font it names), and reading
// it is the largest single step of a start; on a second processor it no
// longer stands between start and the first window. The toolkit later asks
// for the same configuration and finds it read.

#include <thread>

namespace quorvel {

class FontConfigWarmUp {
  public:
    FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp(FontConfigWarmUp&&) = delete;
    FontConfigWarmUp& operator=(FontConfigWarmUp&&) = delete;
    ~FontConfigWarmUp();

    // Returns once the configuration is read. Called before the first font
    // is looked for: two threads reading it at once would each read all of it.
    void Wait();

  private:
    std::thread m_reader;
};

}  // namespace quorvel
