#include "kit/ui/FontFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace kit::FontFace {

namespace {

// A face belongs to the FreeType library it was opened in, and is used through it
// (its driver's settings, the renderers). The library opened here is used by one
// thread at a time: by the font thread until the face is open, by the thread it is
// handed to after that. It stays to the end of the program, as long as the face may.
struct Ahead {
    enum class State { Waiting, Opening, Open, Done };
    std::mutex mutex;
    std::condition_variable settled;
    State state = State::Waiting;
    std::thread::id opener;
    std::string file;
    long index = 0;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Never destroyed: the font thread may still be opening the face when the program ends.
Ahead& ahead()
{
    static Ahead& a = *new Ahead;
    return a;
}

// What opening the face allocates (FreeType's tables for every glyph of the font, about
// 1 MiB for the CJK face) is taken from a block of the start's heap, whose memory is ready
// (kit::StartHeap). Taken from the font thread's own heap, that memory would be fresh,
// and touching it the first time would make the opening take twice as long. The block
// serves the opening only: it is never given back, as the face it holds may last as long
// as the program; later allocations come from the heap.
struct Pool {
    static constexpr std::size_t kSize = std::size_t(5) << 18;  // 1.25 MiB
    char* begin = nullptr;
    std::size_t used = 0;
    bool serving = false;

    bool holds(const void* block) const
    {
        const auto* at = static_cast<const char*>(block);
        return begin && at >= begin && at < begin + kSize;
    }
    void* take(std::size_t size)
    {
        const std::size_t at = (used + 15) & ~std::size_t(15);
        if (!serving || !begin || size > kSize - at)
            return nullptr;
        used = at + size;
        return begin + at;
    }
};

Pool& pool()
{
    static Pool p;
    return p;
}

void* allocate(FT_Memory, long size)
{
    if (void* block = pool().take(std::size_t(size)))
        return block;
    return std::malloc(std::size_t(size));
}

void release(FT_Memory, void* block)
{
    if (!pool().holds(block))
        std::free(block);
}

void* reallocate(FT_Memory memory, long current, long size, void* block)
{
    if (!pool().holds(block))
        return std::realloc(block, std::size_t(size));
    void* moved = allocate(memory, size);
    if (moved)
        std::memcpy(moved, block, std::size_t(std::min(current, size)));
    return moved;
}

FT_MemoryRec_ memory{nullptr, allocate, release, reallocate};

std::uint32_t bigEndian32(const unsigned char* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

// Reads in the pages of the face's tables that text reads besides the glyphs' outlines
// (the character map, the metrics, the layout tables, the head of the outlines' table
// with its indexes), once the face is handed on: a page of the mapping that one thread
// has touched is mapped for every thread of the program, so the first screen's text
// finds most of them ready; here a page touched the first time costs some 25 µs. The
// outlines themselves are read glyph by glyph.
void readTablesIn(const unsigned char* bytes, std::size_t size, long index)
{
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kOutlinesHead = std::size_t(256) << 10;
    std::size_t directory = 0;  // of the face, in a collection of faces
    if (std::memcmp(bytes, "ttcf", 4) == 0) {
        const std::uint32_t faces = bigEndian32(bytes + 8);
        if (index < 0 || std::uint32_t(index) >= faces || 16 + 4 * std::size_t(index) > size)
            return;
        directory = bigEndian32(bytes + 12 + 4 * std::size_t(index));
    }
    if (directory > size || size - directory < 12)
        return;
    const std::size_t tables = std::size_t(bytes[directory + 4]) << 8 | bytes[directory + 5];
    volatile unsigned char sink = 0;
    for (std::size_t i = 0; i < tables && directory + 12 + 16 * (i + 1) <= size; ++i) {
        const unsigned char* record = bytes + directory + 12 + 16 * i;
        const std::size_t offset = bigEndian32(record + 8);
        if (offset >= size)
            continue;
        std::size_t length = std::min<std::size_t>(bigEndian32(record + 12), size - offset);
        if (std::memcmp(record, "CFF ", 4) == 0)
            length = std::min(length, kOutlinesHead);
        for (std::size_t at = offset; at < offset + length; at += kPage)
            sink = sink + bytes[at];
    }
}

// The mapping stays: the font thread may still be reading the tables in when the face goes.
void closeMapped(FT_Stream stream)
{
    delete stream;
}

// The face's file mapped as FreeType maps it; FreeType closes the stream when the face
// goes, or when the face cannot be opened.
FT_Stream mapFile(const char* path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    void* base = MAP_FAILED;
    if (fstat(fd, &info) == 0 && info.st_size >= 16)
        base = mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (base == MAP_FAILED)
        return nullptr;
    auto* stream = new FT_StreamRec{};
    stream->base = static_cast<unsigned char*>(base);
    stream->size = static_cast<unsigned long>(info.st_size);
    stream->close = closeMapped;
    return stream;
}

FT_Error openMapped(FT_Library library, FT_Stream stream, FT_Long index, FT_Face* face)
{
    FT_Open_Args arguments{};
    arguments.flags = FT_OPEN_STREAM;
    arguments.stream = stream;
    return FT_Open_Face(library, &arguments, index, face);
}

FT_Error openFile(FT_Library library, const char* path, FT_Long index, FT_Face* face)
{
    FT_Open_Args arguments{};
    arguments.flags = FT_OPEN_PATHNAME;
    arguments.pathname = const_cast<char*>(path);
    return FT_Open_Face(library, &arguments, index, face);
}

// The driver settings that decide how the face's glyphs come out, as the asking library
// has them (Qt turns the darkening of thin stems on, for one).
void takeSettings(FT_Library from, FT_Library to)
{
    FT_Bool noDarkening = 0;
    if (FT_Property_Get(from, "cff", "no-stem-darkening", &noDarkening) == 0)
        FT_Property_Set(to, "cff", "no-stem-darkening", &noDarkening);
    FT_UInt engine = 0;
    if (FT_Property_Get(from, "cff", "hinting-engine", &engine) == 0)
        FT_Property_Set(to, "cff", "hinting-engine", &engine);
    FT_Int darkening[8] = {};
    if (FT_Property_Get(from, "cff", "darkening-parameters", darkening) == 0)
        FT_Property_Set(to, "cff", "darkening-parameters", darkening);
}

// The file and face fontconfig gives for the family, as for any text in it.
bool match(const QString& family, std::string& file, int& index)
{
    const QByteArray name = family.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* path = nullptr;
    const bool found = font && FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch &&
                       FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch;
    if (found)
        file = reinterpret_cast<const char*>(path);
    if (font)
        FcPatternDestroy(font);
    return found;
}

}  // namespace

void reserveMemory()
{
    Pool& p = pool();
    if (!p.begin)
        p.begin = static_cast<char*>(std::malloc(Pool::kSize));
}

void openAhead(const QString& family)
{
    Ahead& a = ahead();
    std::string file;
    int index = 0;
    {
        std::lock_guard lock(a.mutex);
        if (a.state != Ahead::State::Waiting)
            return;
        a.state = Ahead::State::Opening;
        a.opener = std::this_thread::get_id();
    }
    const bool found = match(family, file, index);
    {
        std::lock_guard lock(a.mutex);
        a.file = file;
        a.index = index;
    }
    a.settled.notify_all();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    const unsigned char* mapped = nullptr;
    std::size_t mappedSize = 0;
    pool().serving = true;
    if (found && FT_New_Library(&memory, &library) == 0) {
        // As FT_Init_FreeType makes a library, on our memory.
        FT_Add_Default_Modules(library);
        FT_Set_Default_Properties(library);
        FT_Stream stream = mapFile(file.c_str());
        if (stream) {
            mapped = stream->base;
            mappedSize = stream->size;
        }
        if (stream && openMapped(library, stream, index, &face) != 0)
            face = nullptr;
    }
    pool().serving = false;
    if (!face && library) {
        FT_Done_Library(library);
        library = nullptr;
    }
    {
        std::lock_guard lock(a.mutex);
        a.library = library;
        a.face = face;
        a.state = face ? Ahead::State::Open : Ahead::State::Done;
    }
    a.settled.notify_all();
    if (face)
        readTablesIn(mapped, mappedSize, index);
}

bool handedOver()
{
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    return a.state == Ahead::State::Done && a.face;
}

}  // namespace kit::FontFace

using kit::FontFace::Ahead;

// Qt opens every font file through this. A request for the face being opened ahead waits
// for it and takes it; any other opens the file as FreeType would.
extern "C" FT_Error FT_New_Face(FT_Library library, const char* path, FT_Long index, FT_Face* face)
{
    Ahead& a = kit::FontFace::ahead();
    {
        std::unique_lock lock(a.mutex);
        // A face asked for before the one ahead is begun: Qt has opened its own.
        if (a.state == Ahead::State::Waiting)
            a.state = Ahead::State::Done;
        const bool other = a.opener != std::this_thread::get_id();
        const auto wanted = [&] { return other && path && index == a.index && a.file == path; };
        // Which file it is, fontconfig says at once; the face takes longer.
        if (a.state == Ahead::State::Opening && other)
            a.settled.wait(lock, [&] { return a.state != Ahead::State::Opening || !a.file.empty(); });
        if (a.state == Ahead::State::Opening && wanted())
            a.settled.wait(lock, [&] { return a.state != Ahead::State::Opening; });
        if (a.state == Ahead::State::Open && wanted()) {
            a.state = Ahead::State::Done;
            kit::FontFace::takeSettings(library, a.library);
            *face = a.face;
            return FT_Err_Ok;
        }
    }
    return kit::FontFace::openFile(library, path, index, face);
}
