#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>

// AMR-NB voice files (the single-channel storage format: "#!AMR\n" then frames) to and
// from 8 kHz 16-bit mono WAV files. opencore-amr does the speech coding (kit::AmrCodec,
// loaded on first use); this unit owns the file handling around it. Paths are byte
// strings in the file system's encoding; results are frame counts (0 on any failure).

// One AMR frame is 20 ms: 160 samples at 8 kHz.
inline constexpr int kAMRFrameSamples = 160;
// The decoder's WAV header: a 20-byte format chunk, so 48 bytes rather than 44.
inline constexpr int kAMRWaveHeaderSize = 48;

// Encodes only what the speech coder takes as it is: PCM of `nBitsPerSample` bits in
// `nChannels` channels at 8 kHz, as the WAV's format chunk states it (16 and 1 the only
// pair taken); anything else converts no frame.
int EM_EncodeWAVEFileToAMRFile(const char* pchWAVEFilename, const char* pchAMRFileName, int nChannels,
                               int nBitsPerSample);
// Decodes at most `maxFrames` frames: the rest of a file longer than its caller expects
// is left out.
int EM_DecodeAMRFileToWAVEFile(const char* pchAMRFileName, const char* pchWAVEFilename,
                               int maxFrames = INT_MAX);
int isAMRFile(const char* filePath);
int isMP3File(const char* filePath);

// The unit's steps, open for the converter's tests.

// What a WAV's format chunk says of its samples; all 0 when it has none.
struct WAVEFormat {
    int formatTag = 0;  // 1: integer PCM
    int channels = 0;
    std::uint32_t sampleRate = 0;
    int bitsPerSample = 0;
};

// Positions fp at the first sample of the "data" chunk and gives the number of sample
// bytes to read: the chunk's size when it is set and lies within the file, else
// everything up to the end, and the format chunk read before it. 0 when the file has no
// "data" chunk.
int SkipToPCMAudioData(FILE* fp, std::uint64_t* dataBytes, WAVEFormat* format);
// Reads one frame of 160 16-bit mono samples, taking at most *remaining bytes and
// counting them off; 0 when a whole frame is not there (a trailing part is dropped).
int ReadPCMFrame(short speech[kAMRFrameSamples], FILE* fp, std::uint64_t* remaining);
void WriteWAVEFileHeader(FILE* fpwave, int nFrame);
// The first frame sets the header byte and size that later frames must match. Frame
// types 8-15 (comfort noise, no data) have no size: such a first frame reads as the end
// of the speech.
int ReadAMRFrameFirst(FILE* fpamr, unsigned char frameBuffer[], int* stdFrameSize,
                      unsigned char* stdFrameHeader);
int ReadAMRFrame(FILE* fpamr, unsigned char frameBuffer[], int stdFrameSize, unsigned char stdFrameHeader);
// Bytes of a frame, its header byte included, from that header byte; 0 for types 8-15.
int caclAMRFrameSize(unsigned char frameHeader);
int myround(double x);
