/*
 * Builds a throwaway directory tree on disk, seeds its settings file through the byte-exact
 * helpers below, and deletes everything with the object.
 */
#include "tests/support/temp_chat_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/settings/ini.h"

namespace quorvel::test {

TempChatRoot::TempChatRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-XXXXXX").string();
    // mkdtemp fills in the X's in place, so pattern names the new directory afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_root = pattern + "/";
    std::filesystem::create_directory(m_root + "DATA");
    WriteBytes(adminFile(), "[Users]\r\n");
}

TempChatRoot::~TempChatRoot() {
    // With an error_code, a failed removal does not throw; an exception leaving a destructor would
    // end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

void TempChatRoot::SetRights(const std::string& loginName, const std::string& entry) const {
    EXPECT_EQ(WriteIni("Users", loginName, entry, adminFile()), kOk);
}

std::string ReadBytes(const std::string& path) {
    // A file that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string Record(const std::string& text) {
    // "abc" becomes four bytes: 3, 'a', 'b', 'c'.
    return std::string(1, static_cast<char>(static_cast<unsigned char>(text.size()))) + text;
}

}  // namespace quorvel::test
