#pragma once

// The person's own choices about the program's comforts (desktop notices,
// the local history), kept in a settings file of the user's own on this
// machine. They concern nobody else, so they never go to the chat root.

#include <string>

namespace quorvel {

// PrivateHistory: private lines go into the history too. Off until the
// person turns it on; the others are on until turned off.
// Timestamps: every shown line carries its time; off until turned on.
enum class Comfort { Notifications, History, PrivateHistory, Timestamps };

class ComfortSettings {
  public:
    // file: the settings file in the user's own configuration directory;
    // empty when there is none, and then every comfort keeps its default.
    explicit ComfortSettings(std::string file);

    const std::string& file() const { return m_file; }

    // As last read: every shown line asks, and that must not read a file.
    // Notifications and History are on unless "False" (in any letter case)
    // is stored; PrivateHistory and Timestamps are off unless "True" is.
    bool On(Comfort comfort) const;
    // Reads the file again, for a change made by another copy of the
    // program of the same person.
    void Reload();
    // One click on the comfort's menu item: stores the opposite of the tick
    // it carried at the click and gives what can be read back.
    bool Toggle(Comfort comfort, bool tickedAtClick);

  private:
    std::string m_file;
    bool m_notifications = true;
    bool m_history = true;
    bool m_privateHistory = false;
    bool m_timestamps = false;
};

}  // namespace quorvel
