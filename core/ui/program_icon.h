#pragma once

// The program's own icon, drawn once as a vector picture and kept as
// pictures of every size a window frame, task bar or desktop asks for.

#include <QIcon>

namespace quorvel {

// The one icon of this application, shared by every caller (QIcon copies
// share their pictures).
QIcon ProgramIcon();

}  // namespace quorvel
