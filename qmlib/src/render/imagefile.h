#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The image decoders behind texture loading. Each reads a file by its logical name through
// the framework's file layer (so images may lie in folders or packed archives) and delivers
// the same layout:
//
//   a square buffer of side p texels, p the smallest power of two not below the larger of
//   the image's width and height (1 for images of at most 1 x 1); 4 bytes a texel in blue,
//   green, red, alpha order (TColor32's layout in memory); rows p texels apart; the image in
//   the top-left corner.
//
// Sides come from the file's header and are checked before anything is allocated: an image
// wider or taller than maxSide fails, and maxSide itself is capped at kAbsoluteMaxSide. A
// buffer that cannot be allocated fails the decode. Every buffer is freed by the free
// function of the decoder that made it (null allowed). Damaged files fail; they never end
// the process.
//
// problem (may be null) receives, in a few words, what was wrong with a file that failed
// ("the file is empty", "cut short", "not a PNG file", "W x H pixels, more than N a side",
// "damaged: " and the library's own words). A decode that succeeds leaves it empty, unless
// the file was damaged but still gave a picture (a JPEG cut short), when it says why. The
// decoders write nothing to the log: the texture loading writes one line per file.

// The largest side of an ordinary texture; larger images load only as slow textures.
constexpr int32_t kMaxImageSide = 1024;
// The largest side any image may have, slow or not (a 8192 x 8192 buffer is 256 MiB).
constexpr int32_t kAbsoluteMaxSide = 8192;

// The largest image file read, checked by its size before a byte of it is: the compressed
// file of the largest picture is far smaller ("N bytes, more than M" otherwise).
constexpr int64_t kMaxImageFileBytes = int64_t(256) << 20;
// That reason for a file of size bytes; empty when it is within the bound.
std::string ImageFileTooLarge(int64_t size);

// The smallest power of two not below v (1 for v <= 1).
uint32_t ImagePowerOfTwo(uint32_t v);

// PNG through libpng. background receives no meaningful value. hasAlpha (may be null) is
// true for grey+alpha and RGB+alpha files and for palette files with a transparency chunk.
bool EzPngLoadImage(char const* name, unsigned char** pixels, int* width, int* height, int* side,
                    unsigned long* background, int* hasAlpha, int32_t maxSide = kMaxImageSide,
                    std::string* problem = nullptr);
void EzPngFreeImage(unsigned char* pixels);

// JPEG through libjpeg(-turbo). JPEG images never have alpha: every texel's alpha is 255.
// A file cut short still decodes (its tail reads as an end-of-image marker, the rest of the
// picture stays grey) and says so in problem; an empty file fails.
bool EzJpegLoadImage(char const* name, unsigned char** pixels, int* width, int* height, int* side,
                     int32_t maxSide = kMaxImageSide, std::string* problem = nullptr);
void EzJpegFreeImage(unsigned char* pixels);

// JPEG-2000 (JP2 boxes or a bare codestream) through OpenJPEG. hasAlpha (may be null) is
// true when a component is marked as opacity. Components are scaled to 8 bits (deeper ones
// shifted right, signed ones offset to unsigned first); texels right of and below the image
// repeat the last column and row.
//
// The codestream's main header is checked before OpenJPEG reads it, because OpenJPEG makes
// its state for every tile the header announces first: the image sides against the cap, at
// most kMaxJp2Components components, and at most kMaxJp2TileComponents tiles times
// components.
constexpr uint32_t kMaxJp2Components = 16;
constexpr uint64_t kMaxJp2TileComponents = 4096;
bool EzJp2LoadImage(char const* name, unsigned char** pixels, int* width, int* height, int* side,
                    int* hasAlpha, int32_t maxSide = kMaxImageSide, std::string* problem = nullptr);
void EzJp2FreeImage(unsigned char* pixels);

// A cleared (or, with clear false, uninitialised) buffer of side x side texels, or null when
// side is out of range or the memory cannot be had. Freed with std::free.
unsigned char* AllocateImageBuffer(uint32_t side, bool clear);
