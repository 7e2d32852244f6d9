/*
 * Converts between WAV and AMR files one 160-sample frame at a time. Encoding walks the WAV's
 * chunks to the sample data, then reads, encodes and writes until less than a whole frame is left.
 * Decoding checks the magic, writes a header for zero frames, lets the first frame fix the header
 * byte and size of the rest, and writes the header again with the real count. The reading steps
 * share no state but the stream position and the values handed from one to the next, so they must
 * run in that order.
 */
#include "amrFileCodec.h"

#include "kit/media/AmrCodec.h"

#include <sys/types.h>
#include <cstring>
#include <iterator>

namespace {

constexpr char kAMRMagic[] = "#!AMR\n";
constexpr int kAmrMagicLength = 6;
// 12.2 kbit/s frames are the largest: 32 bytes with the header byte.
constexpr int kMaxAMRFrameSize = 32;

// Bit rates of frame types 0-7; types 8-15 have no speech bits of a fixed rate.
constexpr int amrEncodeMode[] = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};

// Built byte by byte, so the result depends neither on the host's byte order nor on alignment. The
// casts come before the shifts because a top byte of 0x80 or more would not fit a signed int.
std::uint32_t readLE32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void putLE32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void putLE16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

// Chunk sizes are unsigned 32-bit; a size pointing past the end simply ends the scan.
bool skipBytes(FILE* fp, std::uint64_t count)
{
    return fseeko(fp, static_cast<off_t>(count), SEEK_CUR) == 0;
}

// Seeks to the end and back, so the caller's read position is kept. 0 also stands for a size that
// could not be found.
std::uint64_t fileSize(FILE* fp)
{
    const off_t here = ftello(fp);
    if (here < 0 || fseeko(fp, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(fp);
    fseeko(fp, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

// `size` must not exceed the 8 bytes of `head`. A file shorter than the magic is no match.
bool startsWith(const char* filePath, const char* magic, size_t size)
{
    FILE* fp = fopen(filePath, "rb");
    if (!fp)
        return false;
    char head[8] = {};
    const bool same = fread(head, 1, size, fp) == size && memcmp(head, magic, size) == 0;
    fclose(fp);
    return same;
}

}  // namespace

// Truncation after adding one half rounds to nearest for values of zero and above, the only ones
// passed in this unit.
int myround(double x)
{
    return static_cast<int>(x + 0.5);
}

int caclAMRFrameSize(unsigned char frameHeader)
{
    // The type sits in bits 3 to 6 of the header byte: 0x3C shifted right by three and masked
    // gives 7, the 12200 entry.
    const int type = (frameHeader >> 3) & 0x0F;
    if (type >= int(std::size(amrEncodeMode)))
        return 0;
    // Speech bits of one 20 ms frame, rounded up to whole bytes, plus the header byte.
    const int bytes = myround(amrEncodeMode[type] / 50.0 / 8.0);
    // `bytes` is whole, so this comes to bytes + 1. For 12200 the speech part is 30.5, rounded to
    // 31, and the result is 32. Rounding to nearest acts as rounding up only because each rate in
    // the table leaves a fraction of at least one half.
    return myround(bytes + 0.5);
}

int SkipToPCMAudioData(FILE* fp, std::uint64_t* dataBytes, WAVEFormat* format)
{
    *format = WAVEFormat();
    const std::uint64_t size = fileSize(fp);
    unsigned char riff[12];
    if (fread(riff, 1, sizeof riff, fp) != sizeof riff)
        return 0;
    // Chunks are skipped by their declared sizes; of the format chunk the fields that say
    // how the samples are laid out are read first.
    unsigned char header[8];
    while (fread(header, 1, sizeof header, fp) == sizeof header) {
        std::uint32_t chunkSize = readLE32(header + 4);
        // A format chunk shorter than 16 bytes is skipped like an unknown one. The format then
        // stays all 0 and the encoder takes no frame from the file.
        if (memcmp(header, "fmt ", 4) == 0 && chunkSize >= 16) {
            unsigned char fmt[16];
            if (fread(fmt, 1, sizeof fmt, fp) != sizeof fmt)
                return 0;
            format->formatTag = fmt[0] | fmt[1] << 8;
            format->channels = fmt[2] | fmt[3] << 8;
            format->sampleRate = readLE32(fmt + 4);
            format->bitsPerSample = fmt[14] | fmt[15] << 8;
            // Chunks are padded to an even length: a size of 18 leaves 2 bytes to skip, a size of
            // 17 leaves 1 and the pad byte. The sum is 64-bit so that a size near the 32-bit limit
            // does not wrap.
            if (!skipBytes(fp, std::uint64_t(chunkSize - 16) + (chunkSize & 1)))
                return 0;
            continue;
        }
        if (memcmp(header, "data", 4) == 0) {
            // What lies between here and the end caps the declared size. With data starting at
            // byte 48 of a 368-byte file, 320 bytes are left, so a declared 0 or 1000 both become
            // 320.
            const off_t at = ftello(fp);
            const std::uint64_t left = at < 0 || std::uint64_t(at) > size ? 0 : size - std::uint64_t(at);
            *dataBytes = chunkSize != 0 && chunkSize <= left ? chunkSize : left;
            return 1;
        }
        if (!skipBytes(fp, std::uint64_t(chunkSize) + (chunkSize & 1)))
            return 0;
    }
    return 0;
}

int ReadPCMFrame(short speech[kAMRFrameSamples], FILE* fp, std::uint64_t* remaining)
{
    constexpr std::uint64_t frameBytes = kAMRFrameSamples * 2;
    if (*remaining < frameBytes)
        return 0;
    unsigned char bytes[frameBytes];
    if (fread(bytes, 1, frameBytes, fp) != frameBytes)
        return 0;
    *remaining -= frameBytes;
    // Samples are stored low byte first. The cast to short brings the sign back: FF FF is 65535
    // and becomes -1.
    for (int i = 0; i < kAMRFrameSamples; ++i)
        speech[i] = static_cast<short>(std::uint16_t(bytes[2 * i]) | std::uint16_t(bytes[2 * i + 1]) << 8);
    return 1;
}

// Writes at the current position, so the stream must stand at the start of the file.
void WriteWAVEFileHeader(FILE* fpwave, int nFrame)
{
    const std::uint32_t dataSize = std::uint32_t(nFrame) * kAMRFrameSamples * 2;
    unsigned char h[kAMRWaveHeaderSize] = {};
    memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 48 - 8 = 40 plus the samples, so one frame
    // gives 40 + 320 = 360.
    putLE32(h + 4, 40 + dataSize);
    memcpy(h + 8, "WAVE", 4);
    memcpy(h + 12, "fmt ", 4);
    putLE32(h + 16, 20);
    putLE16(h + 20, 1);      // PCM
    putLE16(h + 22, 1);      // mono
    putLE32(h + 24, 8000);   // samples per second
    putLE32(h + 28, 16000);  // bytes per second
    putLE16(h + 32, 2);      // block align
    putLE16(h + 34, 16);     // bits per sample
    // 36..39: extension size 0 and two zero bytes
    memcpy(h + 40, "data", 4);
    putLE32(h + 44, dataSize);
    fwrite(h, 1, sizeof h, fpwave);
}

// The size and header byte are handed out only once the whole frame has been read. `frameBuffer`
// needs room for the largest frame, kMaxAMRFrameSize bytes.
int ReadAMRFrameFirst(FILE* fpamr, unsigned char frameBuffer[], int* stdFrameSize,
                      unsigned char* stdFrameHeader)
{
    const int header = fgetc(fpamr);
    if (header == EOF)
        return 0;
    const int size = caclAMRFrameSize(static_cast<unsigned char>(header));
    if (size == 0)
        return 0;
    frameBuffer[0] = static_cast<unsigned char>(header);
    if (fread(frameBuffer + 1, 1, size_t(size - 1), fpamr) != size_t(size - 1))
        return 0;
    *stdFrameSize = size;
    *stdFrameHeader = static_cast<unsigned char>(header);
    return 1;
}

// Needs the size and header byte that ReadAMRFrameFirst gave. A last frame cut short by the end of
// the file counts as no frame.
int ReadAMRFrame(FILE* fpamr, unsigned char frameBuffer[], int stdFrameSize, unsigned char stdFrameHeader)
{
    // Frames of another mode or quality are not decoded: look for the next byte that
    // matches the first frame's header.
    int c;
    // `c` stays an int until EOF has been ruled out; as a char, a data byte of 0xFF could be taken
    // for it.
    do {
        c = fgetc(fpamr);
        if (c == EOF)
            return 0;
    } while (static_cast<unsigned char>(c) != stdFrameHeader);
    frameBuffer[0] = stdFrameHeader;
    return fread(frameBuffer + 1, 1, size_t(stdFrameSize - 1), fpamr) == size_t(stdFrameSize - 1);
}

int EM_EncodeWAVEFileToAMRFile(const char* pchWAVEFilename, const char* pchAMRFileName, int nChannels,
                               int nBitsPerSample)
{
    // Recordings are 16-bit mono; other layouts are not folded down.
    if (nChannels != 1 || nBitsPerSample != 16)
        return 0;
    FILE* fpwave = fopen(pchWAVEFilename, "rb");
    if (!fpwave)
        return 0;
    FILE* fpamr = fopen(pchAMRFileName, "wb");
    if (!fpamr) {
        fclose(fpwave);
        return 0;
    }
    // The output exists from here on, so a WAV whose format is refused below leaves a file with
    // just the magic and a result of 0.
    fwrite(kAMRMagic, 1, kAmrMagicLength, fpamr);

    int frames = 0;
    std::uint64_t remaining = 0;
    WAVEFormat format;
    const kit::AmrCodec* codec = kit::AmrCodec::shared();
    // The coder takes 8 kHz samples as they are: any other layout or rate would come out
    // as noise or at another pitch.
    if (codec && SkipToPCMAudioData(fpwave, &remaining, &format) && format.formatTag == 1 &&
        format.channels == nChannels && format.sampleRate == 8000 && format.bitsPerSample == nBitsPerSample) {
        // One encoder serves the whole recording, because AMR-NB codes a frame with the help of
        // the ones before it.
        void* encoder = codec->newEncoder();
        short speech[kAMRFrameSamples];
        unsigned char frame[64];
        while (ReadPCMFrame(speech, fpwave, &remaining)) {
            const int bytes = codec->encode(encoder, speech, frame);
            if (bytes > 0)
                fwrite(frame, 1, size_t(bytes), fpamr);
            ++frames;
        }
        codec->freeEncoder(encoder);
    }
    fclose(fpamr);
    fclose(fpwave);
    return frames;
}

int EM_DecodeAMRFileToWAVEFile(const char* pchAMRFileName, const char* pchWAVEFilename, int maxFrames)
{
    const kit::AmrCodec* codec = kit::AmrCodec::shared();
    if (!codec)
        return 0;
    FILE* fpamr = fopen(pchAMRFileName, "rb");
    if (!fpamr)
        return 0;
    // The magic is checked before the output is opened, since "wb" empties an existing file. Input
    // that is not AMR leaves the target as it was.
    char magic[kAmrMagicLength];
    if (fread(magic, 1, sizeof magic, fpamr) != sizeof magic || memcmp(magic, kAMRMagic, sizeof magic) != 0) {
        fclose(fpamr);
        return 0;
    }
    FILE* fpwave = fopen(pchWAVEFilename, "wb");
    if (!fpwave) {
        fclose(fpamr);
        return 0;
    }
    // Holds the place of the 48 header bytes, as the number of frames is not known until decoding
    // ends.
    WriteWAVEFileHeader(fpwave, 0);

    void* decoder = codec->newDecoder();
    unsigned char frame[kMaxAMRFrameSize];
    short speech[kAMRFrameSamples];
    unsigned char samples[kAMRFrameSamples * 2];
    int stdFrameSize = 0;
    unsigned char stdFrameHeader = 0;
    int frames = 0;
    // Decodes what `frame` holds and appends 160 samples, low byte first, as 320 bytes. The caller
    // must have filled `frame` just before.
    auto decodeOne = [&] {
        codec->decode(decoder, frame, speech);
        for (int i = 0; i < kAMRFrameSamples; ++i)
            putLE16(samples + 2 * i, static_cast<std::uint16_t>(speech[i]));
        fwrite(samples, 1, sizeof samples, fpwave);
        ++frames;
    };
    if (maxFrames > 0 && ReadAMRFrameFirst(fpamr, frame, &stdFrameSize, &stdFrameHeader)) {
        decodeOne();
        while (frames < maxFrames && ReadAMRFrame(fpamr, frame, stdFrameSize, stdFrameHeader))
            decodeOne();
    }
    codec->freeDecoder(decoder);
    fclose(fpwave);
    fclose(fpamr);

    // Opened with "r+b" because "wb" would drop the samples already written. The first stream is
    // closed by now, so its buffered data is in the file before the header is overwritten.
    if (FILE* fix = fopen(pchWAVEFilename, "r+b")) {
        WriteWAVEFileHeader(fix, frames);
        fclose(fix);
    }
    return frames;
}

int isAMRFile(const char* filePath)
{
    return startsWith(filePath, kAMRMagic, kAmrMagicLength) ? 1 : 0;
}

// Tests for an ID3 tag at the very start of the file, not for audio frames.
int isMP3File(const char* filePath)
{
    return startsWith(filePath, "ID3", 3) ? 1 : 0;
}
