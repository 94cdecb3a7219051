#include "app/app_font_warm_up.h"

#include <fontconfig/fontconfig.h>

namespace quorvel {

// The library keeps what it read for the whole process and hands it to
// whoever asks next; a reader that loses a race with another only throws
// its own copy away, so the toolkit can never see a half-read one.
FontConfigWarmUp::FontConfigWarmUp() : m_reader([] { static_cast<void>(FcInit()); }) {}

FontConfigWarmUp::~FontConfigWarmUp() { Wait(); }

void FontConfigWarmUp::Wait() {
    if (m_reader.joinable()) m_reader.join();
}

}  // namespace quorvel
