#include "core/ui/program_icon.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <optional>

#include "core/ui/program_icon_pixels.h"

namespace quorvel {

namespace {

// Made once for the whole application: the main window, every child window
// and the tray all show this icon. The toolkit's clean-up lets it go with
// the application, before its pixmaps could outlive it.
std::optional<QIcon>& MadeIcon() {
    static std::optional<QIcon> icon;
    return icon;
}

QIcon MakeIcon() {
    // Pictures of fixed sizes rather than the vector one, so the small sizes
    // stay crisp; taken from their pixels as built in, which the pixmaps
    // copy as they are, rather than decoded from the pictures at each start.
    QIcon icon;
    for (const IconPixels& picture : kProgramIconPixels) {
        const qsizetype rowBytes = qsizetype{picture.size} * 4;
        const QImage image(picture.pixels, picture.size, picture.size, rowBytes,
                           QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace

QIcon ProgramIcon() {
    std::optional<QIcon>& icon = MadeIcon();
    if (!icon) {
        icon = MakeIcon();
        qAddPostRoutine([] { MadeIcon().reset(); });
    }
    return *icon;
}

}  // namespace quorvel
