/*
 * Writes drawn frames as PNG files and checks them pixel by pixel against stored ones. A test
 * hands pixels, such as those ReadFrame returns, to ExpectMatchesGolden, which saves them to the
 * temporary folder and then either stores them as the golden picture or reads that picture back
 * and counts the pixels that differ. Pictures travel as row-major vectors of width * height
 * colours, so one index means the same place in both.
 */
#include "support/golden.h"

#include "gl/gldisplayhandler.h"

#include <gtest/gtest.h>
#include <png.h>

#include "pngwrite.h"

#include <cstdlib>

namespace goldentest {

std::filesystem::path GoldenPath(std::string const& fileName)
{
	return std::filesystem::path(QM_SOURCE_DIR) / "tests/data/golden" / fileName;
}

bool UpdatingGolden()
{
	// Only the variable's presence counts, so QM_UPDATE_GOLDEN=0 turns updating on too.
	return std::getenv("QM_UPDATE_GOLDEN") != nullptr;
}

bool WritePng(std::filesystem::path const& path, int32_t width, int32_t height,
              std::vector<TColor32> const& pixels)
{
	if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height))
		return false;
	std::error_code error;
	std::filesystem::create_directories(path.parent_path(), error);
	std::vector<uint8_t> rgb(pixels.size() * 3);
	for (size_t i = 0; i < pixels.size(); ++i) {
		rgb[i * 3 + 0] = pixels[i].Red();
		rgb[i * 3 + 1] = pixels[i].Green();
		rgb[i * 3 + 2] = pixels[i].Blue();
	}
	return pngwrite::Write("golden", path.string(), width, height, 3, rgb);
}

bool ReadPng(std::filesystem::path const& path, int32_t width, int32_t height,
             std::vector<TColor32>* pixels)
{
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str()))
		return false;
	if (image.width != uint32_t(width) || image.height != uint32_t(height)) {
		// The read has begun, so leaving before png_image_finish_read must release libpng's state
		// here.
		png_image_free(&image);
		return false;
	}
	// Must be set before PNG_IMAGE_SIZE, which derives the buffer size from it; libpng converts
	// the file's own pixel format to these three bytes.
	image.format = PNG_FORMAT_RGB;
	std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
		return false;
	pixels->resize(size_t(width) * size_t(height));
	for (size_t i = 0; i < pixels->size(); ++i)
		(*pixels)[i] = TColor32(bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 255);
	return true;
}

std::vector<TColor32> ReadFrame(int32_t left, int32_t top, int32_t width, int32_t height)
{
	std::vector<TColor32> pixels(size_t(width) * size_t(height));
	TGLDisplayHandler::GetInstance()->ReadPixels(left, top, width, height, pixels.data());
	return pixels;
}

TPictureDiff ComparePictures(std::vector<TColor32> const& got, std::vector<TColor32> const& want,
                             int32_t width, int32_t tolerance)
{
	TPictureDiff diff;
	// The bound is inclusive: with tolerance 2, 100 against 102 matches and 100 against 103 is
	// off.
	auto off = [tolerance](int32_t a, int32_t b) { return std::abs(a - b) > tolerance; };
	for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
		if (!off(got[i].Red(), want[i].Red()) && !off(got[i].Green(), want[i].Green()) &&
		    !off(got[i].Blue(), want[i].Blue()))
			continue;
		// Only the first differing pixel sets the position: index 805 at width 400 gives x 5, y 2.
		if (diff.count++ == 0) {
			diff.firstX = int32_t(i % size_t(width));
			diff.firstY = int32_t(i / size_t(width));
		}
	}
	return diff;
}

void ExpectMatchesGolden(std::string const& fileName, int32_t width, int32_t height,
                         std::vector<TColor32> const& pixels, int32_t tolerance,
                         int32_t maxDiffering)
{
	std::filesystem::path const actual = std::filesystem::path(::testing::TempDir()) / fileName;
	ASSERT_TRUE(WritePng(actual, width, height, pixels)) << "cannot write " << actual;
	std::filesystem::path const golden = GoldenPath(fileName);
	if (UpdatingGolden()) {
		ASSERT_TRUE(WritePng(golden, width, height, pixels)) << "cannot write " << golden;
		// The skip returns from this function only, before the comparison; the calling test's body
		// runs on.
		GTEST_SKIP() << "wrote " << golden;
	}
	std::vector<TColor32> want;
	ASSERT_TRUE(ReadPng(golden, width, height, &want)) << "no picture at " << golden;
	TPictureDiff const diff = ComparePictures(pixels, want, width, tolerance);
	EXPECT_LE(diff.count, maxDiffering)
	    << fileName << ": " << diff.count << " pixels differ, the first at " << diff.firstX << ","
	    << diff.firstY << "; see " << actual;
}

} // namespace goldentest
