#pragma once

// A fresh chat root for one test: <tmp>/quorvel-XXXXXX/ with DATA/ and an
// administration file. Removed again when the test ends.

#include <string>

namespace quorvel::test {

class TempChatRoot {
  public:
    TempChatRoot();
    ~TempChatRoot();
    TempChatRoot(const TempChatRoot&) = delete;
    TempChatRoot& operator=(const TempChatRoot&) = delete;

    const std::string& root() const { return m_root; }        // ends with '/'
    std::string dataDir() const { return m_root + "DATA/"; }  // ends with '/'
    std::string adminFile() const { return m_root + "QUORVEL.INI"; }
    std::string data(const std::string& name) const { return dataDir() + name; }

    // Sets a rights entry in the administration file.
    void SetRights(const std::string& loginName, const std::string& entry) const;

  private:
    std::string m_root;
};

// File helpers for assertions on exact bytes.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// A record as it stands in a file: the length byte, then the text.
std::string Record(const std::string& text);

}  // namespace quorvel::test
