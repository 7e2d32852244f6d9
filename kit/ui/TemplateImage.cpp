#include "kit/ui/TemplateImage.h"

#include <QPainter>

namespace kit {

bool drawsAsTemplate(const Image& image, bool automaticIsTemplate)
{
    switch (image.renderingMode()) {
        case Image::AlwaysTemplate:
            return true;
        case Image::AlwaysOriginal:
            return false;
        case Image::Automatic:
            break;
    }
    return automaticIsTemplate;
}

Image renderedForTint(const Image& image, const QColor& tint, bool automaticIsTemplate)
{
    if (image.isNull() || !drawsAsTemplate(image, automaticIsTemplate))
        return image;
    QImage pixels = image.pixels().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // SourceIn keeps the image's alpha and takes the colour (and its alpha) from the tint.
        QPainter p(&pixels);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pixels.rect(), tint);
    }
    Image out(pixels, image.scale(), image.orientation());
    if (image.isResizable())
        out = out.resizableImage(image.capInsets());
    // Already in its colours: drawing it again must not tint it twice.
    return out.imageWithRenderingMode(Image::AlwaysOriginal);
}

}  // namespace kit
