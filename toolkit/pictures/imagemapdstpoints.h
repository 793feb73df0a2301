#pragma once

#include <cstddef>
#include <vector>

namespace OvGUI {

// The destinations of the cells of one chunk file of a chunked image, in cell order: where
// each cell's top-left corner goes, relative to the whole picture's top-left corner.
class ImageMapDstPoints {
public:
	struct Point {
		int x;
		int y;
	};

	void add(int x, int y) { points.push_back(Point{x, y}); }
	size_t size() const { return points.size(); }
	Point const& at(size_t i) const { return points[i]; }

	std::vector<Point> points;
};

} // namespace OvGUI
