// Draws the frames of the opening clip and its two posters from the brand mark, in the
// light and the dark scheme. The frames are encoded into the clip by ffmpeg afterwards
// (generate-startup.sh).
//
//   nvl_startupgen <frames folder> <posters folder>
//
// writes <frames folder>/light/frame-NNN.png and <frames folder>/dark/frame-NNN.png
// (NNN from 000) and <posters folder>/km-opening[-dark]-first.png and -last.png.

#include "workspace/BrandMark.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using nvl::BrandMark;

namespace {

// The clip: 960 × 540 (16 : 9, even sides for 4:2:0 video) at 25 frames a second for
// 2 seconds. The animation settles by 1.3 s and then holds, so the opening's 1.6 s cut
// and the last poster show the same picture.
constexpr int width = 960;
constexpr int height = 540;
constexpr int framesPerSecond = 25;
constexpr int frameCount = 50;

struct Scheme
{
    const char *folder;
    QString stem;
    QColor background; // the opening's own background, so the picture has no edge
    QColor ink;
    QColor accent;
};

const Scheme schemes[] = {
    {"light", u"km-opening"_s, QColor::fromRgbF(0.966f, 0.947f, 0.935f), QColor(38, 33, 30), QColor(176, 96, 58)},
    {"dark", u"km-opening-dark"_s, QColor::fromRgbF(0.07f, 0.06f, 0.06f), QColor(238, 231, 224), QColor(222, 146, 104)},
};

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Progress from 0 to 1 between `from` and `to` seconds, eased out.
double eased(double time, double from, double to)
{
    const double linear = clamp01((time - from) / (to - from));
    return 1 - std::pow(1 - linear, 3);
}

QImage frame(const Scheme &scheme, double time)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(scheme.background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The mark: faint at first, growing to full strength and size over the first second
    // while its two shapes close in from either side.
    const double mark = eased(time, 0.0, 1.0);
    const QSizeF markSize(BrandMark::gridWidth * 2.2, BrandMark::gridHeight * 2.2);
    const QPointF markCentre(width / 2.0, height / 2.0 - 40);
    const double scale = 0.86 + 0.14 * mark;
    const QRectF markRect(
        markCentre - QPointF(markSize.width() * scale / 2, markSize.height() * scale / 2), markSize * scale);
    const QPainterPath outline = BrandMark::path(markRect);
    // Each closed subpath of the outline is one shape: the first moves in from the left,
    // the second from the right.
    const QList<QPolygonF> shapes = outline.toSubpathPolygons();
    const double spread = 36 * (1 - mark);
    painter.setOpacity(0.12 + 0.88 * mark);
    for (qsizetype index = 0; index < shapes.size(); ++index) {
        QPainterPath shape;
        shape.addPolygon(shapes[index].translated(index == 0 ? -spread : spread, 0));
        painter.fillPath(shape, scheme.ink);
    }

    // The name, fading in under the mark.
    const double name = eased(time, 0.55, 1.15);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(24);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 5);
    painter.setFont(font);
    painter.setPen(scheme.ink);
    painter.setOpacity(name);
    const QRectF nameRect(0, markCentre.y() + markSize.height() / 2 + 28, width, 36);
    painter.drawText(nameRect.translated(0, 10 * (1 - name)), Qt::AlignCenter, u"ORLEN BRAMEL K.M."_s);

    // A short accent rule drawn out from the centre under the name.
    const double rule = eased(time, 0.8, 1.3);
    painter.setOpacity(1);
    const double ruleWidth = 150 * rule;
    painter.fillRect(QRectF(width / 2.0 - ruleWidth / 2, nameRect.bottom() + 14, ruleWidth, 3), scheme.accent);
    painter.end();
    return image;
}

bool save(const QImage &image, const QString &path)
{
    if (image.save(path, "PNG"))
        return true;
    QTextStream(stderr) << "nvl_startupgen: cannot write " << path << '\n';
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Text needs a GUI application; no display is needed to draw into images.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        QTextStream(stderr) << "usage: nvl_startupgen <frames folder> <posters folder>\n";
        return 2;
    }
    const QDir frames(arguments.at(1));
    const QDir posters(arguments.at(2));
    for (const Scheme &scheme : schemes) {
        const QString folder = frames.filePath(QString::fromLatin1(scheme.folder));
        if (!QDir().mkpath(folder) || !QDir().mkpath(posters.path())) {
            QTextStream(stderr) << "nvl_startupgen: cannot make " << folder << '\n';
            return 1;
        }
        for (int index = 0; index < frameCount; ++index) {
            const QImage image = frame(scheme, double(index) / framesPerSecond);
            const QString name = u"frame-%1.png"_s.arg(index, 3, 10, QLatin1Char('0'));
            if (!save(image, QDir(folder).filePath(name)))
                return 1;
            if (index == 0 && !save(image, posters.filePath(scheme.stem + u"-first.png"_s)))
                return 1;
            if (index == frameCount - 1 && !save(image, posters.filePath(scheme.stem + u"-last.png"_s)))
                return 1;
        }
    }
    return 0;
}
