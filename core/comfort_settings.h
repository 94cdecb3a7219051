#pragma once

// The person's own choices about the program's comforts (desktop notices,
// the local history), kept in a settings file of the user's own on this
// machine. They concern nobody else, so they never go to the chat root.

#include <string>

namespace quorvel {

enum class Comfort { Notifications, History };

class ComfortSettings {
  public:
    // file: the settings file in the user's own configuration directory;
    // empty when there is none, and then every comfort is on and stays so.
    explicit ComfortSettings(std::string file) : m_file(std::move(file)) {}

    const std::string& file() const { return m_file; }

    // On unless it was turned off: only "False" (in any letter case) is off.
    bool On(Comfort comfort) const;
    // One click on the comfort's menu item: stores the opposite of the tick
    // it carried at the click and gives what can be read back.
    bool Toggle(Comfort comfort, bool tickedAtClick);

  private:
    std::string m_file;
};

}  // namespace quorvel
