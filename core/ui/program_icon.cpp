#include "core/ui/program_icon.h"

#include <QString>

namespace quorvel {

QIcon ProgramIcon() {
    // Pictures of fixed sizes rather than the vector one: loading them needs
    // nothing beyond Qt's own image readers, and the small sizes stay crisp.
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QString(":/icons/quorvel-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace quorvel
