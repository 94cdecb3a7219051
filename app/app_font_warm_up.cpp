#include "app/app_font_warm_up.h"

#include <QFontDatabase>
#include <QStringList>

namespace quorvel {

// Asking for the families fills the whole database once; a window that asks
// for a font meanwhile waits on the toolkit's own lock instead of filling it
// a second time.
FontDatabaseWarmUp::FontDatabaseWarmUp()
    : m_filler([] { static_cast<void>(QFontDatabase::families()); }) {}

FontDatabaseWarmUp::~FontDatabaseWarmUp() { Wait(); }

void FontDatabaseWarmUp::Wait() {
    if (m_filler.joinable()) m_filler.join();
}

}  // namespace quorvel
