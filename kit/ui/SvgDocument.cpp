/*
 * Reads and draws SVG documents through a table of functions from a module loaded on demand.
 * Without the module, reading gives a null document, whose size is empty and whose drawing does
 * nothing.
 */
#include "kit/ui/SvgDocument.h"

#include "kit/core/OnDemand.h"

namespace kit {

namespace {

const SvgModule* module()
{
    // Resolved once, on the first read; a failed load is remembered as null and not tried again.
    static const SvgModule* const functions = [] {
        const auto entry = reinterpret_cast<SvgModuleEntry>(OnDemand::resolve(kSvgModule, kSvgEntry));
        return entry ? entry() : nullptr;
    }();
    return functions;
}

}  // namespace

// Null when `document` is.
SvgDocument::SvgDocument(const SvgModule* module, void* document) : m_document(document, SvgModuleFree{module}) {}

SvgDocument SvgDocument::fromData(const QByteArray& data)
{
    const SvgModule* functions = module();
    return functions ? SvgDocument(functions, functions->read(data)) : SvgDocument();
}

SvgDocument SvgDocument::fromFile(const QString& path)
{
    const SvgModule* functions = module();
    return functions ? SvgDocument(functions, functions->readFile(path)) : SvgDocument();
}

QSize SvgDocument::defaultSize() const
{
    // The deleter carries the module that read the document, so the same functions serve it until
    // it is freed.
    return m_document ? m_document.get_deleter().module->defaultSize(m_document.get()) : QSize();
}

void SvgDocument::render(QPainter& painter) const
{
    if (m_document)
        m_document.get_deleter().module->render(m_document.get(), &painter);
}

}  // namespace kit
