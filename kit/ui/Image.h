#pragma once

#include "kit/ui/View.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <memory>
#include <span>

// An image: pixels as stored, their scale (pixels per point) and the orientation in which
// they are shown (the eight EXIF cases), optionally stretchable with fixed caps. Vector artwork
// (.svg) is read at once but drawn into pixels only when they are first needed; copies share
// that one drawing.
namespace kit {

class Image {
public:
    // The platform's order; the EXIF value of each is given.
    enum Orientation {
        Up,             // 1
        Down,           // 3
        Left,           // 8: shown turned 90° anticlockwise
        Right,          // 6: shown turned 90° clockwise
        UpMirrored,     // 2
        DownMirrored,   // 4
        LeftMirrored,   // 5
        RightMirrored,  // 7
    };
    enum RenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

    Image() = default;
    explicit Image(const QImage& pixels, double scale = 1.0, Orientation orientation = Up);

    // Our own artwork by its exact name, from the compiled-in resources ("name", "name.png";
    // "@2x"/"@3x" files give the scale). Null when there is none.
    static Image named(const QString& name);
    // Every resource path that can hold artwork, when the program knows them all (made
    // from its resource files at build time). `named` then asks the resources only about
    // paths in it: asking them about a file that is not there is slow. Without one, every
    // candidate path is asked. The paths are not copied: they must outlive their use.
    static void setArtworkCatalogue(std::span<const QStringView> paths);
    // Decodes PNG/JPEG/...; a JPEG's EXIF orientation becomes the orientation. Null on bad data.
    static Image fromData(const QByteArray& data, double scale = 1.0);
    // Null when the file is missing or unreadable.
    static Image fromFile(const QString& path);
    static Orientation orientationFromExif(int exif);

    bool isNull() const { return m_pixels.isNull() && !m_artwork; }
    // In points, as shown (width and height swap for the quarter turns).
    QSizeF size() const;
    double scale() const { return m_scale; }
    Orientation orientation() const { return m_orientation; }
    const QImage& pixels() const;
    // The pixels turned as shown, orientation Up.
    QImage upright() const;
    // The same pixels, shown upright.
    Image uprightImage() const;

    // Stretchable: the caps (in points) keep their size, the middle stretches.
    Image resizableImage(const EdgeInsets& capInsets) const;
    Image stretchableImage(int leftCapWidth, int topCapHeight) const;
    bool isResizable() const { return m_resizable; }
    EdgeInsets capInsets() const { return m_caps; }

    RenderingMode renderingMode() const { return m_rendering; }
    Image imageWithRenderingMode(RenderingMode mode) const;

    // JPEG of the upright pixels; quality 0…1.
    QByteArray jpegData(double quality) const;
    QByteArray pngData() const;

    // Draws into rect (stretching, or by caps when resizable).
    void drawInRect(QPainter& painter, const QRectF& rect, double opacity = 1.0) const;
    // Draws into the current image context, if any.
    void drawInRect(const QRectF& rect) const;
    void drawAtPoint(const QPointF& point) const;

    bool operator==(const Image& other) const;

private:
    struct Artwork;
    // Bitmaps are decoded at once; vector artwork is read, to be drawn when first needed.
    // Our own artwork (`ours`) that states its size plainly is read only when drawn.
    static Image load(const QString& path, bool ours = false);

    QImage m_pixels;  // unused while there is artwork
    std::shared_ptr<Artwork> m_artwork;
    double m_scale = 1.0;
    Orientation m_orientation = Up;
    bool m_resizable = false;
    EdgeInsets m_caps;
    RenderingMode m_rendering = Automatic;
};

}  // namespace kit
