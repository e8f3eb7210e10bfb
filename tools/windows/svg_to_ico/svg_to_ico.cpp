// svg_to_ico <in.svg> <out.ico>: the icon at the sizes Windows asks for (16 to 256 pixels), each as a PNG image
// inside the .ico, which Windows reads since Vista.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>

namespace {

// The .ico format is little-endian, so the bytes are swapped where the host needs it: 256 goes out
// as 00 01.
void Put16(QByteArray& out, quint16 v) {
    const quint16 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void Put32(QByteArray& out, quint32 v) {
    const quint32 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

} // namespace

// Renders and compresses the images first, because each directory entry needs the length of its
// PNG and the offset that follows from the lengths before it.
int main(int argc, char** argv) {
    // Has to come before the QGuiApplication, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: svg_to_ico <in.svg> <out.ico>\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "svg_to_ico: cannot read %s\n", argv[1]);
        return 1;
    }
    const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 128, 256};
    QList<QByteArray> images;
    for (int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so clear it before drawing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        // The painter must let go of the image before it is saved.
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return 1;
        images.append(png);
    }

    // ICONDIR, then one ICONDIRENTRY per image, then the images.
    QByteArray ico;
    // Reserved word 0, then type 1 for an icon, then the image count.
    Put16(ico, 0);
    Put16(ico, 1);
    Put16(ico, quint16(images.size()));
    // The first PNG starts right after the header and directory: with 9 images, 6 + 16 * 9 = 150.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        // Each size added exactly one image, so the same index fits both lists.
        const int size = sizes[i];
        ico.append(char(size >= 256 ? 0 : size)); // 0 stands for 256
        ico.append(char(size >= 256 ? 0 : size));
        ico.append(char(0)); // no palette
        ico.append(char(0));
        Put16(ico, 1);  // colour planes
        Put16(ico, 32); // bits per pixel
        Put32(ico, quint32(images[i].size()));
        Put32(ico, offset);
        offset += quint32(images[i].size());
    }
    // Same order as the directory entries, or the offsets would point at the wrong images.
    for (const QByteArray& png : images)
        ico.append(png);

    // QSaveFile replaces the target only on commit, so a failed write leaves an existing icon as
    // it was.
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(ico) != ico.size() || !out.commit()) {
        std::fprintf(stderr, "svg_to_ico: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
