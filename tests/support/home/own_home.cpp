// Every test program runs with a home and XDG directories of its own,
// however it is started: ctest gives each one through tools/with-own-home,
// and a test started by hand from the build directory makes one here, so a
// setting, a history or a cache written by a test, or by a copy of the
// program it starts, never lands in the account's real ones. Made before
// main, so before anything reads them; copies started by the test inherit
// it.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class OwnHome {
  public:
    OwnHome() {
        // tools/own-home.sh marks a home of its own; one given is kept.
        if (std::getenv("QUORVEL_OWN_HOME") != nullptr) return;
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern =
            std::string(temporary != nullptr ? temporary : "/tmp") + "/quorvel-test-home-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        m_base = pattern;
        setenv("QUORVEL_OWN_HOME", m_base.c_str(), 1);
        setenv("HOME", m_base.c_str(), 1);
        for (const auto& [variable, below] :
             {std::pair{"XDG_CONFIG_HOME", "/.config"}, std::pair{"XDG_DATA_HOME", "/.local/share"},
              std::pair{"XDG_CACHE_HOME", "/.cache"},
              std::pair{"XDG_STATE_HOME", "/.local/state"}}) {
            const std::string path = m_base + below;
            std::error_code ignored;
            std::filesystem::create_directories(path, ignored);
            setenv(variable, path.c_str(), 1);
        }
    }
    ~OwnHome() {
        if (m_base.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(m_base, ignored);
    }
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;
    OwnHome(OwnHome&&) = delete;
    OwnHome& operator=(OwnHome&&) = delete;

  private:
    std::string m_base;
};

const OwnHome kOwnHome;

}  // namespace
