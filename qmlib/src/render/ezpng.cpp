// PNG decoding through libpng, reading through the framework's file layer.
#include "files/file.h"
#include "render/imagefile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

uint32_t ImagePowerOfTwo(uint32_t v)
{
	uint32_t p = 1;
	while (p < v && p < (1u << 31))
		p <<= 1;
	return p;
}

std::string ImageFileTooLarge(int64_t size)
{
	if (size <= kMaxImageFileBytes)
		return std::string();
	return std::to_string(size) + " bytes, more than " + std::to_string(kMaxImageFileBytes);
}

unsigned char* AllocateImageBuffer(uint32_t side, bool clear)
{
	if (side == 0 || side > uint32_t(kAbsoluteMaxSide))
		return nullptr;
	size_t bytes = size_t(side) * size_t(side) * 4u;
	void* buffer = clear ? std::calloc(bytes, 1) : std::malloc(bytes);
	return static_cast<unsigned char*>(buffer);
}

namespace {

// libpng's words for a read past the end of the file.
constexpr char kCutShort[] = "cut short";

struct TPngRead {
	TFile* mFile = nullptr;
	// libpng's first error and warning: an error about a bad header often follows warnings
	// that say what exactly was bad.
	char mError[128] = {};
	char mWarning[128] = {};
};

void Keep(char (&to)[128], png_const_charp message)
{
	if (!to[0])
		std::snprintf(to, sizeof to, "%s", message ? message : "");
}

[[noreturn]] void PngError(png_structp png, png_const_charp message)
{
	// Unwinds to the decoder, which frees everything it made and says what was wrong.
	Keep(static_cast<TPngRead*>(png_get_error_ptr(png))->mError, message);
	png_longjmp(png, 1);
}

void PngWarning(png_structp png, png_const_charp message)
{
	Keep(static_cast<TPngRead*>(png_get_error_ptr(png))->mWarning, message);
}

void PngRead(png_structp png, png_bytep data, png_size_t length)
{
	auto* read = static_cast<TPngRead*>(png_get_io_ptr(png));
	if (qm_read(read->mFile, data, length) != length)
		png_error(png, kCutShort);
}

uint32_t LoadBE32(unsigned char const* p)
{
	return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void Tell(std::string* problem, std::string const& what)
{
	if (problem)
		*problem = what;
}

} // namespace

bool EzPngLoadImage(char const* name, unsigned char** pixels, int* width, int* height, int* side,
                    unsigned long* background, int* hasAlpha, int32_t maxSide, std::string* problem)
{
	Tell(problem, std::string());
	if (!pixels || !width || !height || !side)
		return false;
	*pixels = nullptr;
	if (background)
		*background = 0;
	TFileHandle file = qm_open(name, kFileReadBinary);
	if (!file) {
		Tell(problem, "the file could not be opened");
		return false;
	}
	if (std::string const tooLarge = ImageFileTooLarge(file->Size()); !tooLarge.empty()) {
		Tell(problem, tooLarge);
		return false;
	}
	// The signature and the header chunk's length, type and sides.
	unsigned char head[24];
	size_t const got = qm_read(file.get(), head, sizeof head);
	if (got == 0) {
		Tell(problem, "the file is empty");
		return false;
	}
	if (png_sig_cmp(head, 0, got < 8 ? got : 8) != 0) {
		Tell(problem, "not a PNG file");
		return false;
	}
	if (got < sizeof head) {
		Tell(problem, kCutShort);
		return false;
	}
	int32_t cap = maxSide < kAbsoluteMaxSide ? maxSide : kAbsoluteMaxSide;
	uint32_t const claimedW = LoadBE32(head + 16);
	uint32_t const claimedH = LoadBE32(head + 20);
	if (std::memcmp(head + 12, "IHDR", 4) == 0 && (claimedW > uint32_t(cap) || claimedH > uint32_t(cap))) {
		Tell(problem, std::to_string(claimedW) + " x " + std::to_string(claimedH) + " pixels, more than " +
		                  std::to_string(cap) + " a side");
		return false;
	}
	qm_seek(file.get(), 8, kSeekStart);
	// On the heap, so that what the callbacks write after the jump point is still there for
	// the error path.
	auto const read = std::make_unique<TPngRead>();
	read->mFile = file.get();
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, read.get(), PngError, PngWarning);
	png_infop info = png ? png_create_info_struct(png) : nullptr;
	if (!info) {
		png_destroy_read_struct(&png, nullptr, nullptr);
		Tell(problem, "out of memory");
		return false;
	}
	// Declared before the jump point so that the error path sees what was allocated.
	unsigned char* volatile buffer = nullptr;
	std::vector<png_bytep>* volatile rows = new std::vector<png_bytep>();
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_read_struct(&png, &info, nullptr);
		std::free(buffer);
		delete rows;
		*pixels = nullptr;
		if (std::strcmp(read->mError, kCutShort) == 0)
			Tell(problem, kCutShort);
		else if (read->mWarning[0])
			Tell(problem, std::string("damaged: ") + read->mError + " (" + read->mWarning + ")");
		else
			Tell(problem, std::string("damaged: ") + read->mError);
		return false;
	}
	png_set_read_fn(png, read.get(), PngRead);
	png_set_sig_bytes(png, 8);
	// Sides beyond the cap were refused above; libpng checks them again before any row is
	// allocated.
	png_set_user_limits(png, png_uint_32(cap), png_uint_32(cap));
	png_read_info(png, info);

	png_uint_32 w = 0, h = 0;
	int depth = 0, colorType = 0;
	png_get_IHDR(png, info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
	if (depth == 16)
		png_set_strip_16(png);
	if (colorType == PNG_COLOR_TYPE_PALETTE)
		png_set_palette_to_rgb(png);
	if (depth < 8)
		png_set_expand(png);
	bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
	if (transparency)
		png_set_tRNS_to_alpha(png);
	if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
		png_set_gray_to_rgb(png);
	png_set_bgr(png);
	double gamma = 0.0;
	if (png_get_gAMA(png, info, &gamma))
		png_set_gamma(png, 2.2, gamma);
	// Without an alpha channel after the expansions, a filler byte of 255 takes its place.
	bool outAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
	if (!outAlpha)
		png_set_filler(png, 0xff, PNG_FILLER_AFTER);
	png_read_update_info(png, info);
	if (png_get_rowbytes(png, info) != size_t(w) * 4u)
		png_error(png, "unexpected row size");

	// A grey or RGB file with a transparency chunk gets per-texel alpha but reports none.
	bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 ||
	             (colorType == PNG_COLOR_TYPE_PALETTE && transparency);
	uint32_t p = ImagePowerOfTwo(w > h ? w : h);
	buffer = AllocateImageBuffer(p, true);
	if (!buffer)
		png_error(png, "out of memory");
	rows->resize(h);
	for (png_uint_32 y = 0; y < h; ++y)
		(*rows)[y] = buffer + size_t(y) * p * 4u;
	png_read_image(png, rows->data());
	png_read_end(png, nullptr);
	png_destroy_read_struct(&png, &info, nullptr);
	delete rows;

	*pixels = buffer;
	*width = int(w);
	*height = int(h);
	*side = int(p);
	if (hasAlpha)
		*hasAlpha = alpha ? 1 : 0;
	return true;
}

void EzPngFreeImage(unsigned char* pixels)
{
	std::free(pixels);
}
