// The module that carries Qt SVG: reads and draws SVG documents.
#include "kit/ui/SvgDocument.h"

#include <QSvgRenderer>

namespace {

// Still: an animated document starts no timer.
QSvgRenderer* stillReader()
{
    auto* reader = new QSvgRenderer;
    reader->setFramesPerSecond(0);  // before loading
    return reader;
}

// Takes over the reader: passes it on as the opaque document when loading worked and deletes it
// otherwise, so a failed load leaves nothing to release.
void* valid(QSvgRenderer* reader, bool loaded)
{
    if (loaded && reader->isValid())
        return reader;
    delete reader;
    return nullptr;
}

// QByteArray selects the overload that parses contents; the QString one in readFile opens a file.
void* read(const QByteArray& data)
{
    QSvgRenderer* reader = stillReader();
    return valid(reader, reader->load(data));
}

void* readFile(const QString& path)
{
    QSvgRenderer* reader = stillReader();
    return valid(reader, reader->load(path));
}

QSize defaultSize(const void* document)
{
    return static_cast<const QSvgRenderer*>(document)->defaultSize();
}

void render(void* document, QPainter* painter)
{
    static_cast<QSvgRenderer*>(document)->render(painter);
}

// Ends a document made by read or readFile; the destructor runs only through the cast back to the
// real type.
void release(void* document)
{
    delete static_cast<QSvgRenderer*>(document);
}

// Filled by position, so the order must follow SvgModule's fields.
const kit::SvgModule functions{read, readFile, defaultSize, render, release};

}  // namespace

extern "C" Q_DECL_EXPORT const kit::SvgModule* kt_svg_module()
{
    return &functions;
}
