#include "kit/ui/Image.h"

#include "kit/ui/ArtworkRaster.h"
#include "kit/ui/ImageContext.h"
#include "kit/ui/SvgDocument.h"

#include <qdrawutil.h>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

namespace kit {

namespace {

Image::Orientation fromQt(QImageIOHandler::Transformations t)
{
    switch (int(t)) {
        case QImageIOHandler::TransformationMirror:
            return Image::UpMirrored;
        case QImageIOHandler::TransformationFlip:
            return Image::DownMirrored;
        case QImageIOHandler::TransformationRotate180:
            return Image::Down;
        case QImageIOHandler::TransformationRotate90:
            return Image::Right;
        case QImageIOHandler::TransformationFlipAndRotate90:  // EXIF 5
            return Image::LeftMirrored;
        case QImageIOHandler::TransformationMirrorAndRotate90:  // EXIF 7
            return Image::RightMirrored;
        case QImageIOHandler::TransformationRotate270:
            return Image::Left;
        default:
            return Image::Up;
    }
}

bool quarterTurn(Image::Orientation o)
{
    return o == Image::Left || o == Image::Right || o == Image::LeftMirrored || o == Image::RightMirrored;
}

double scaleFromName(const QString& fileName)
{
    static const QRegularExpression re(QStringLiteral("@([23])x\\.[A-Za-z]+$"));
    const auto m = re.match(fileName);
    return m.hasMatch() ? m.captured(1).toDouble() : 1.0;
}

// The size an SVG document states on its root element when it states it as plain
// numbers, as all our artwork does: what the SVG reader takes for its default size (the
// whole pixels of width and height). Empty when the document says it any other way, which
// leaves the size to the SVG reader.
QSize statedSvgSize(const QByteArray& data)
{
    qsizetype at = 0;
    if (data.startsWith("<?xml")) {
        at = data.indexOf("?>");
        if (at < 0)
            return {};
        at += 2;
    }
    while (at < data.size() && (data[at] == ' ' || data[at] == '\n' || data[at] == '\r' || data[at] == '\t'))
        ++at;
    if (data.mid(at, 5) != "<svg ")
        return {};
    const qsizetype end = data.indexOf('>', at);
    if (end < 0)
        return {};
    const QByteArray root = data.mid(at, end - at);
    const auto length = [&root](const char* name) {
        const QByteArray key = QByteArray(" ") + name + "=\"";
        const qsizetype from = root.indexOf(key);
        if (from < 0 || root.indexOf(key, from + 1) >= 0)
            return 0;
        const qsizetype begin = from + key.size();
        const qsizetype close = root.indexOf('"', begin);
        if (close < 0)
            return 0;
        const QByteArray value = root.mid(begin, close - begin);
        if (value.isEmpty() || value.count('.') > 1 || !std::all_of(value.begin(), value.end(), [](char c) {
                return (c >= '0' && c <= '9') || c == '.';
            }))
            return 0;
        return int(value.toDouble());
    };
    const int width = length("width");
    const int height = length("height");
    if (width <= 0 || height <= 0)
        return {};
    return {width, height};
}

}  // namespace

// Counts the artworks drawn into pixels. Not in the header: the tests read it to see that
// artwork is drawn only when needed, and once.
namespace detail {
std::atomic<int> artworkDrawings{0};
}

// Vector artwork, read but drawn into pixels only when first asked for; every copy of the
// image shares the one drawing, whichever thread asks first. Artwork whose size is known
// without reading it is kept as its document until then.
struct Image::Artwork {
    explicit Artwork(SvgDocument svg) : size(svg.defaultSize() * 2), reader(std::move(svg)) {}
    Artwork(const QString& path, QByteArray svg, QSize statedSize)
        : size(statedSize * 2), resourcePath(path), document(std::move(svg))
    {
    }

    const QImage& pixels()
    {
        std::call_once(drawn, [this] {
            ++detail::artworkDrawings;
            if (reader.isNull()) {
                // Drawn at build time when the build could; else drawn now, the same way.
                QFile drawing(ArtworkRaster::pathFor(resourcePath));
                if (drawing.open(QIODevice::ReadOnly))
                    image = ArtworkRaster::decode(drawing.readAll(), size);
                const QByteArray svg = std::exchange(document, {});
                if (!image.isNull())
                    return;
                reader = SvgDocument::fromData(svg);
            }
            // A document that cannot be read draws nothing, at its size.
            image = ArtworkRaster::draw(size, [this](QPainter& painter) { reader.render(painter); });
            reader = {};  // its work is done
        });
        return image;
    }

    const QSize size;  // in pixels
    SvgDocument reader;
    const QString resourcePath;  // of artwork kept as its document
    QByteArray document;         // until drawn, when there is no reader
    std::once_flag drawn;
    QImage image;
};

Image Image::load(const QString& path, bool ours)
{
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        Image image;
        // Vector artwork is drawn at scale 2, like the @2x bitmaps beside it.
        image.m_scale = 2.0;
        SvgDocument svg;
        if (ours) {
            // Every piece of our artwork is checked to read well by the tests.
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return {};
            QByteArray document = file.readAll();
            if (const QSize size = statedSvgSize(document); !size.isEmpty()) {
                image.m_artwork = std::make_shared<Artwork>(path, std::move(document), size);
                return image;
            }
            svg = SvgDocument::fromData(document);
        } else {
            svg = SvgDocument::fromFile(path);
        }
        if (svg.isNull() || svg.defaultSize().isEmpty())
            return {};
        image.m_artwork = std::make_shared<Artwork>(std::move(svg));
        return image;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Image::fromData(file.readAll(), scaleFromName(path));
}

Image::Image(const QImage& pixels, double scale, Orientation orientation)
    : m_pixels(pixels), m_scale(scale > 0 ? scale : 1.0), m_orientation(orientation)
{
}

namespace {

// The artwork paths the program can hold, sorted; empty when it has not told them.
std::vector<QStringView>& artworkCatalogue()
{
    static std::vector<QStringView> paths;
    return paths;
}

// Whether artwork may be at `path`. Without a catalogue the resources are asked; with
// one, a path it has is worth opening (a resource not registered yet fails to open).
bool mayHoldArtwork(const QString& path)
{
    const auto& paths = artworkCatalogue();
    if (paths.empty())
        return QFile::exists(path);
    return std::binary_search(paths.begin(), paths.end(), QStringView(path));
}

}  // namespace

void Image::setArtworkCatalogue(std::span<const QStringView> paths)
{
    auto& catalogue = artworkCatalogue();
    catalogue.assign(paths.begin(), paths.end());
    std::sort(catalogue.begin(), catalogue.end());
}

Image Image::named(const QString& name)
{
    static QHash<QString, Image> cache;
    if (name.isEmpty())
        return {};
    if (auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    // Names are ours and exact; anything that would climb out of the resources is refused.
    if (name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char('/')))
        return {};
    const bool hasSuffix =
        !QFileInfo(name).suffix().isEmpty() &&
        QStringList{"png", "jpg", "jpeg", "svg", "gif"}.contains(QFileInfo(name).suffix().toLower());
    QStringList candidates;
    for (const QString& dir : {QStringLiteral(":/images/"), QStringLiteral(":/kit/"), QStringLiteral(":/")}) {
        if (hasSuffix) {
            const QString base = name.left(name.lastIndexOf(QLatin1Char('.')));
            const QString ext = name.mid(name.lastIndexOf(QLatin1Char('.')));
            // Our artwork for a name with a bitmap suffix may be drawn: "<name>.svg".
            candidates << dir + base + "@2x" + ext << dir + name << dir + base + "@3x" + ext
                       << dir + name + ".svg";
        } else {
            candidates << dir + name + "@2x.png" << dir + name + ".png" << dir + name + "@3x.png"
                       << dir + name + ".svg" << dir + name + ".jpg" << dir + name + "@2x.jpg";
        }
    }
    for (const QString& path : candidates) {
        if (!mayHoldArtwork(path))
            continue;
        Image image = load(path, true);
        if (!image.isNull()) {
            cache.insert(name, image);
            return image;
        }
    }
    return {};
}

Image Image::fromData(const QByteArray& data, double scale)
{
    if (data.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    QImage img = reader.read();
    if (img.isNull())
        return {};
    return Image(img, scale, fromQt(reader.transformation()));
}

Image Image::fromFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    return load(path);
}

Image::Orientation Image::orientationFromExif(int exif)
{
    switch (exif) {
        case 2:
            return UpMirrored;
        case 3:
            return Down;
        case 4:
            return DownMirrored;
        case 5:
            return LeftMirrored;
        case 6:
            return Right;
        case 7:
            return RightMirrored;
        case 8:
            return Left;
        default:
            return Up;
    }
}

const QImage& Image::pixels() const
{
    return m_artwork ? m_artwork->pixels() : m_pixels;
}

QSizeF Image::size() const
{
    if (isNull())
        return {};
    // Known without drawing the artwork.
    QSizeF s = QSizeF(m_artwork ? m_artwork->size : m_pixels.size()) / m_scale;
    return quarterTurn(m_orientation) ? s.transposed() : s;
}

QImage Image::upright() const
{
    const QImage& pixels = this->pixels();
    if (isNull() || m_orientation == Up)
        return pixels;
    auto rotated = [&pixels](double degrees) { return pixels.transformed(QTransform().rotate(degrees)); };
    switch (m_orientation) {
        case Down:
            return rotated(180);
        case Left:
            return rotated(270);
        case Right:
            return rotated(90);
        case UpMirrored:
            return pixels.mirrored(true, false);
        case DownMirrored:
            return pixels.mirrored(false, true);
        case LeftMirrored:  // transpose
            return rotated(90).mirrored(true, false);
        case RightMirrored:  // transverse
            return rotated(90).mirrored(false, true);
        default:
            return pixels;
    }
}

Image Image::uprightImage() const
{
    if (m_orientation == Up)
        return *this;  // artwork stays undrawn
    Image copy = *this;
    copy.m_pixels = upright();
    copy.m_artwork.reset();
    copy.m_orientation = Up;
    return copy;
}

Image Image::resizableImage(const EdgeInsets& capInsets) const
{
    Image copy = *this;
    copy.m_resizable = true;
    copy.m_caps = capInsets;
    return copy;
}

Image Image::stretchableImage(int leftCapWidth, int topCapHeight) const
{
    // The platform's older form: the middle is one point wide/high.
    const QSizeF s = size();
    EdgeInsets caps;
    caps.left = leftCapWidth;
    caps.top = topCapHeight;
    caps.right = leftCapWidth > 0 ? std::max(0.0, s.width() - leftCapWidth - 1) : 0;
    caps.bottom = topCapHeight > 0 ? std::max(0.0, s.height() - topCapHeight - 1) : 0;
    return resizableImage(caps);
}

Image Image::imageWithRenderingMode(RenderingMode mode) const
{
    Image copy = *this;
    copy.m_rendering = mode;
    return copy;
}

QByteArray Image::jpegData(double quality) const
{
    if (isNull())
        return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    upright()
        .convertToFormat(QImage::Format_RGB32)
        .save(&buffer, "JPEG", int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
    return out;
}

QByteArray Image::pngData() const
{
    if (isNull())
        return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    upright().save(&buffer, "PNG");
    return out;
}

namespace {

// Whether `rect` covers exactly `pixels` device pixels, on the pixel grid.
bool drawnAtOwnPixels(const QPainter& painter, const QRectF& rect, const QSize& pixels)
{
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale)
        return false;
    const QRectF device = transform.mapRect(rect);
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    return whole(device.x()) && whole(device.y()) && std::abs(device.width() - pixels.width()) < 1e-6 &&
           std::abs(device.height() - pixels.height()) < 1e-6;
}

}  // namespace

void Image::drawInRect(QPainter& painter, const QRectF& rect, double opacity) const
{
    if (isNull() || rect.isEmpty())
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    const QImage img = upright();
    // Smoothing resamples every pixel, on Qt's painting threads for a large picture: it is
    // asked for only where the picture is scaled or moved off the pixel grid. A picture drawn
    // at its own pixels is copied as it is.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !drawnAtOwnPixels(painter, rect, img.size()));
    if (m_resizable && !m_caps.isZero()) {
        const QMargins source(int(std::lround(m_caps.left * m_scale)), int(std::lround(m_caps.top * m_scale)),
                              int(std::lround(m_caps.right * m_scale)),
                              int(std::lround(m_caps.bottom * m_scale)));
        const QMargins target(int(std::lround(m_caps.left)), int(std::lround(m_caps.top)),
                              int(std::lround(m_caps.right)), int(std::lround(m_caps.bottom)));
        qDrawBorderPixmap(&painter, rect.toRect(), target, QPixmap::fromImage(img), img.rect(), source);
    } else {
        painter.drawImage(rect, img);
    }
    painter.restore();
}

void Image::drawInRect(const QRectF& rect) const
{
    if (QPainter* p = ImageContext::currentPainter())
        drawInRect(*p, rect);
}

void Image::drawAtPoint(const QPointF& point) const
{
    drawInRect(QRectF(point, size()));
}

bool Image::operator==(const Image& other) const
{
    // Copies of one artwork are alike without drawing it.
    const bool samePixels = (m_artwork && m_artwork == other.m_artwork) || pixels() == other.pixels();
    return samePixels && m_scale == other.m_scale && m_orientation == other.m_orientation &&
           m_resizable == other.m_resizable && m_caps == other.m_caps && m_rendering == other.m_rendering;
}

}  // namespace kit
