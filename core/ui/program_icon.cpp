#include "core/ui/program_icon.h"

#include <QCoreApplication>
#include <QString>
#include <optional>

namespace quorvel {

namespace {

// Decoded once for the whole application: the main window, every child
// window and the tray all show this icon, and each decoding of its six
// pictures stood between start and the first window. The toolkit's clean-up
// lets it go with the application, before its pixmaps could outlive it.
std::optional<QIcon>& DecodedIcon() {
    static std::optional<QIcon> icon;
    return icon;
}

QIcon DecodeIcon() {
    // Pictures of fixed sizes rather than the vector one: loading them needs
    // nothing beyond Qt's own image readers, and the small sizes stay crisp.
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QString(":/icons/quorvel-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace

QIcon ProgramIcon() {
    std::optional<QIcon>& icon = DecodedIcon();
    if (!icon) {
        icon = DecodeIcon();
        qAddPostRoutine([] { DecodedIcon().reset(); });
    }
    return *icon;
}

}  // namespace quorvel
