/*
 * Converts colour values to bytes and writes 8-bit RGB or RGBA pixel rows, top row first and
 * without padding, to a PNG file through libpng, reporting failures on stderr under the calling
 * tool's name.
 */
#include "pngwrite.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pngwrite {

// Clamps first, since a value above 1 would wrap in the cast; 0.5 gives 127.5, which rounds to
// 128.
uint8_t Byte(float value)
{
	return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

bool Write(char const* tool, std::string const& file, int width, int height, int channels,
           std::vector<uint8_t> const& pixels)
{
	if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
	    pixels.size() != size_t(width) * size_t(height) * size_t(channels)) {
		std::fprintf(stderr, "%s: bad picture for %s\n", tool, file.c_str());
		return false;
	}
	FILE* out = std::fopen(file.c_str(), "wb");
	if (!out) {
		std::fprintf(stderr, "%s: cannot write %s\n", tool, file.c_str());
		return false;
	}
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	// An error in the libpng calls below jumps back here with a nonzero result, which is why they
	// are not tested one by one.
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		std::fclose(out);
		std::fprintf(stderr, "%s: libpng failed on %s\n", tool, file.c_str());
		return false;
	}
	png_init_io(png, out);
	png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
	             channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
	             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	size_t const stride = size_t(width) * size_t(channels);
	for (int y = 0; y < height; ++y)
		png_write_row(png, pixels.data() + size_t(y) * stride);
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	// Closing flushes buffered bytes, so a full disk may show up only here.
	if (std::fclose(out) != 0) {
		std::fprintf(stderr, "%s: cannot write %s\n", tool, file.c_str());
		return false;
	}
	return true;
}

} // namespace pngwrite
