#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <memory>

class QPainter;

namespace kit {

// The functions of the module that carries Qt SVG (kit/svg), loaded the first time a
// document must be read (kit/core/OnDemand.h): our artwork comes drawn at build time, so
// most starts never read one. Header-only for the module, which uses Qt only.
struct SvgModule {
    // A document read from SVG data or from a file; nullptr when it is not one the reader
    // can draw. Animated documents are read still.
    void* (*read)(const QByteArray& data);
    void* (*readFile)(const QString& path);
    // The size the document states for itself.
    QSize (*defaultSize)(const void* document);
    // Draws the document over the whole of what the painter paints on.
    void (*render)(void* document, QPainter* painter);
    void (*free)(void* document);
};

// The module's entry: its functions.
using SvgModuleEntry = const SvgModule* (*)();
inline constexpr const char* kSvgModule = "kit_svg";
inline constexpr const char* kSvgEntry = "kt_svg_module";

// Frees a document through the module that read it.
struct SvgModuleFree {
    const SvgModule* module = nullptr;
    void operator()(void* document) const { module->free(document); }
};

// An SVG document, read by the module. Null when the module cannot be loaded or the data
// is not a document it can draw.
class SvgDocument {
public:
    SvgDocument() = default;
    static SvgDocument fromData(const QByteArray& data);
    static SvgDocument fromFile(const QString& path);

    bool isNull() const { return !m_document; }
    QSize defaultSize() const;
    void render(QPainter& painter) const;

private:
    SvgDocument(const SvgModule* module, void* document);

    std::unique_ptr<void, SvgModuleFree> m_document;
};

}  // namespace kit
