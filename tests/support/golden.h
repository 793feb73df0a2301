#pragma once

// Golden pictures of the drawing tests: frames read back from the OpenGL display handler,
// kept as PNG files in tests/data/golden and compared with a tolerance. Run a test with
// QM_UPDATE_GOLDEN=1 to write its pictures anew (then look at them before keeping them).
//
// The files are 8-bit RGB PNG, rows top first; the alpha channel is not kept (a read
// picture is opaque).

#include "base/color.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace goldentest {

// tests/data/golden/<fileName> in the source tree.
std::filesystem::path GoldenPath(std::string const& fileName);

// Whether QM_UPDATE_GOLDEN asks for the golden pictures to be written anew.
bool UpdatingGolden();

// A width x height picture, rows top first; false when the file cannot be written.
bool WritePng(std::filesystem::path const& path, int32_t width, int32_t height,
              std::vector<TColor32> const& pixels);

// A picture of exactly width x height; false when the file is missing, unreadable or of
// another size.
bool ReadPng(std::filesystem::path const& path, int32_t width, int32_t height,
             std::vector<TColor32>* pixels);

// The rectangle of the current drawing buffer at (left, top), rows top first.
std::vector<TColor32> ReadFrame(int32_t left, int32_t top, int32_t width, int32_t height);

// The pixels whose red, green or blue is more than tolerance away from the other picture's.
struct TPictureDiff {
	int32_t count = 0;
	int32_t firstX = -1;
	int32_t firstY = -1;
};
TPictureDiff ComparePictures(std::vector<TColor32> const& got, std::vector<TColor32> const& want,
                             int32_t width, int32_t tolerance);

// Checks a drawn picture against the golden one named fileName: the picture is first written
// under that name to the test's temporary folder (to look at when it fails); with
// QM_UPDATE_GOLDEN set it becomes the golden picture and the test is marked skipped;
// otherwise at most maxDiffering pixels may differ by more than tolerance in a channel.
void ExpectMatchesGolden(std::string const& fileName, int32_t width, int32_t height,
                         std::vector<TColor32> const& pixels, int32_t tolerance,
                         int32_t maxDiffering);

} // namespace goldentest
