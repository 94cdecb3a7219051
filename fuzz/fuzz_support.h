#pragma once

// What every fuzz target shares: taking its input apart into fields, the
// check that stops the run on a broken promise, and a scratch directory of
// its own for the targets that read real files.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quorvel::fuzz {

// A broken promise of the parser is a finding, like a crash: libFuzzer
// keeps the input that made it, and the replay fails on it.
[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
    static_cast<void>(std::fprintf(stderr, "%s:%d: broken: %s\n", file, line, what));
    std::abort();
}

// Takes an input apart into fields. A field is its length byte and that
// many bytes, so a mutation of one field seldom shifts the others; what
// runs out reads as empty.
class Fields {
  public:
    Fields(const std::uint8_t* data, std::size_t size)
        : m_rest(reinterpret_cast<const char*>(data), size) {}

    std::string Text() {
        if (m_rest.empty()) return {};
        const std::size_t length = static_cast<unsigned char>(m_rest.front());
        m_rest.remove_prefix(1);
        return Take(length);
    }

    // A field of up to 65535 bytes: a two-byte length (low byte first), then the bytes.
    std::string LongText() {
        const std::size_t low = Byte();
        const std::size_t high = Byte();
        return Take(low | (high << 8U));
    }

    std::uint8_t Byte() {
        if (m_rest.empty()) return 0;
        const auto byte = static_cast<std::uint8_t>(m_rest.front());
        m_rest.remove_prefix(1);
        return byte;
    }

    // Whatever is left, whole.
    std::string Rest() { return Take(m_rest.size()); }

  private:
    std::string Take(std::size_t length) {
        const std::string_view taken = m_rest.substr(0, length);
        m_rest.remove_prefix(taken.size());
        return std::string(taken);
    }

    std::string_view m_rest;
};

// A directory of this process that lives as long as it does: the targets
// that read files reuse it on every input (a fresh one each time would cost
// more than the parse), under TMPDIR, or /dev/shm where it exists.
const std::string& ScratchDirectory();

// Replaces the whole content of a file, made when missing.
void WriteFileBytes(const std::string& path, std::string_view bytes);
std::string ReadFileBytes(const std::string& path);

}  // namespace quorvel::fuzz

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::quorvel::fuzz::Broken(#condition, __FILE__, __LINE__))
