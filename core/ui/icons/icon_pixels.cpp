// Writes the program icon's pictures as C++ arrays of the pixels the
// toolkit keeps for a window icon (core/ui/program_icon_pixels.h), made
// at build time for the machine it runs on.
//
//   quorvel_icon_pixels OUT.cpp SIZE=PICTURE.png...
#include <QImage>
#include <QString>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Loads and checks every picture before the output file is opened, so a refused argument leaves an
// earlier output untouched. The pixel arrays are then written first and the table that points to
// them second, both numbered by the order of the arguments.
struct Picture {
    int size = 0;
    QImage image;
};

// Splits at the first '=': "16=a.png" gives size 16 and path "a.png". An unreadable file gives a
// null image of width 0, which fails the comparison with 16.
bool Load(const std::string& argument, Picture& picture) {
    const auto equals = argument.find('=');
    if (equals == std::string::npos) return false;
    picture.size = std::stoi(argument.substr(0, equals));
    picture.image = QImage(QString::fromStdString(argument.substr(equals + 1)))
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return picture.image.width() == picture.size && picture.image.height() == picture.size;
}

void WriteArray(std::ofstream& out, std::size_t index, const QImage& image) {
    // QImage expects 32-bit pixel data on a 4-byte boundary, which a plain byte array would not
    // promise.
    out << "alignas(4) const unsigned char kPicture" << index << "[] = {";
    const auto* bytes = image.constBits();
    const auto count = static_cast<std::size_t>(image.sizeInBytes());
    for (std::size_t i = 0; i < count; ++i) {
        // Without the cast the stream would write each byte as a character, not a number.
        out << (i % 24 == 0 ? "\n    " : " ") << static_cast<int>(bytes[i]) << ',';
    }
    out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Picture> pictures;
    for (int i = 2; i < argc; ++i) {
        Picture picture;
        if (!Load(argv[i], picture)) {
            static_cast<void>(
                std::fprintf(stderr, "quorvel_icon_pixels: cannot use %s\n", argv[i]));
            return 1;
        }
        pictures.push_back(picture);
    }
    if (argc < 2 || pictures.size() != 6) {
        static_cast<void>(std::fprintf(stderr, "usage: %s OUT.cpp SIZE=PICTURE.png x6\n", argv[0]));
        return 2;
    }
    std::ofstream out(argv[1]);
    // The included header declares the table extern; without that, a const array at namespace
    // scope would stay local to the generated file.
    out << "// Made by quorvel_icon_pixels at build time.\n"
        << "#include \"core/ui/program_icon_pixels.h\"\n\nnamespace quorvel {\nnamespace {\n\n";
    for (std::size_t i = 0; i < pictures.size(); ++i) WriteArray(out, i, pictures[i].image);
    out << "}  // namespace\n\nconst std::array<IconPixels, 6> kProgramIconPixels = {{\n";
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        out << "    {" << pictures[i].size << ", kPicture" << i << "},\n";
    }
    out << "}};\n\n}  // namespace quorvel\n";
    return out.good() ? 0 : 1;
}
