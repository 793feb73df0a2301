#include "toolkit/pictures/chunkedimage.h"

#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "toolkit/files/xmldocument.h"

namespace OvGUI {

namespace {

// Far beyond any picture, and small enough that a chunk drawn anywhere near the screen keeps
// its coordinates within int.
constexpr int kMaxCoordinate = 1 << 16;

} // namespace

ChunkedImage::ChunkedImage(str folder, str name)
{
	str const path = folder + name + ".xml";
	XmlDocument doc(path, false);
	if (!doc.isLoadOkay())
		return;
	XmlElement root = doc.getRoot();
	if (!root.isValid())
		return;
	root.queryIntAttribute("width", width, 0, kMaxCoordinate);
	root.queryIntAttribute("height", height, 0, kMaxCoordinate);

	root.resetIterateChildren();
	for (XmlElement file = root.iterateChildren("file"); file.isValid();
	     file = root.iterateChildren("file")) {
		str fileName;
		if (file.queryStringAttribute("name", fileName)) {
			TDbgFileReport::Note("a file entry without a name; skipped");
			continue;
		}
		auto map = std::make_unique<ImageMap>(folder, fileName);
		map->setAlwaysNeeded(true);
		map->loadNeeded();
		auto points = std::make_unique<ImageMapDstPoints>();

		file.resetIterateChildren();
		for (XmlElement chunk = file.iterateChildren("chunk"); chunk.isValid();
		     chunk = file.iterateChildren("chunk")) {
			int v[6] = {0, 0, 0, 0, 0, 0};
			static char const* const kNames[6] = {"srcX1", "srcY1", "srcX2",
			                                      "srcY2", "dstX",  "dstY"};
			bool missing = false;
			for (int i = 0; i < 6; ++i)
				missing = chunk.queryIntAttribute(kNames[i], v[i]) || missing;
			if (missing) {
				TDbgFileReport::Note("a chunk of %s lacks one of srcX1, srcY1, srcX2, srcY2, dstX, "
					"dstY; skipped", fileName.c_str());
				continue;
			}
			bool outside = false;
			for (int value : v)
				outside = outside || value < -kMaxCoordinate || value > kMaxCoordinate;
			if (outside) {
				TDbgFileReport::Note("a chunk of %s has a coordinate outside -%d..%d; skipped",
					fileName.c_str(), kMaxCoordinate, kMaxCoordinate);
				continue;
			}
			map->addCell(v[0], v[1], v[2], v[3], 0, 0, -1, -1);
			points->add(v[4], v[5]);
		}
		imageMaps.push_back(std::move(map));
		dstPoints.push_back(std::move(points));
	}
}

ChunkedImage::~ChunkedImage() = default;

void ChunkedImage::blitAlphaRect(int x, int y)
{
	for (size_t m = 0; m < imageMaps.size(); ++m) {
		ImageMap& map = *imageMaps[m];
		ImageMapDstPoints const& points = *dstPoints[m];
		for (size_t i = 0; i < points.size(); ++i) {
			map.setCell(int(i));
			map.blitAlphaRect(x + points.at(i).x, y + points.at(i).y, false, false);
		}
	}
}

void ChunkedImage::blitAlphaRectFx(int x, int y, float alpha)
{
	for (size_t m = 0; m < imageMaps.size(); ++m) {
		ImageMap& map = *imageMaps[m];
		ImageMapDstPoints const& points = *dstPoints[m];
		for (size_t i = 0; i < points.size(); ++i) {
			map.setCell(int(i));
			map.blitAlphaRectFx(x + points.at(i).x, y + points.at(i).y, 0.0f, 1.0f, alpha, false,
			                    false);
		}
	}
}

} // namespace OvGUI
