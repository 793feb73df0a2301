/*
 * Lays a trail of footprints along a planned route and moves it on as a walker follows. findPath
 * plans the route and has updateDrawNodes build the polyline; updateBreadcrumbPath then measures
 * the walker against the first two edges and calls incrementBreadcrumbNode once the first is done.
 * That step takes a snapshot, uses up a route node where due and rebuilds the polyline.
 * drawBreadcrumbPath prints the current trail before the snapshot, because the first pass marks
 * the snapshot edges that the second must leave out.
 */
#include "game/characters/breadcrumbpathfinder.h"
#include "base/saturate.h"

#include "game/characters/nodeelement.h"
#include "game/levels/elementengine.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

#include <algorithm>
#include <cmath>

namespace {

using OvGUI::Vector2d;

double dist(Vector2d a, Vector2d b) { return OvGUI::distanceBetweenPoints(a, b); }

Vector2d midpoint(Vector2d a, Vector2d b) { return Vector2d((a.x + b.x) / 2, (a.y + b.y) / 2); }

Vector2d polar(double length, double degrees)
{
	Vector2d v(0, 0);
	v.setPolar(length, degrees);
	return v;
}

double in0To360(double a)
{
	OvGUI::set0To360(a);
	return a;
}

} // namespace

BreadcrumbPathfinder::BreadcrumbPathfinder(Level* level, ElementEngine* engine, int quality)
	: Pathfinder(engine, quality), level(level),
	  footprint(OvGUI::ImageMaps::instance()->getCell("footprint"))
{
}

BreadcrumbPathfinder::~BreadcrumbPathfinder() = default;

void BreadcrumbPathfinder::findPath(Vector2d from, Vector2d to, OvGUI::ConvexPolygons* shape)
{
	// The base call comes first, since updateDrawNodes reads the route it leaves behind.
	Pathfinder::findPath(from, to, shape);
	trailStart = from;
	updateDrawNodes();
}

void BreadcrumbPathfinder::getEdgeProgress(Vector2d pos, Vector2d a, Vector2d b, double& along,
	double& across, double& length, double& fraction)
{
	length = dist(a, b);
	Vector2d rel(pos.x - a.x, pos.y - a.y);
	// Turning by minus the edge's angle lays the edge on the x axis. For a (0,0), b (0,100) and
	// pos (10,30) this gives along 30, across 10 and fraction 0.3. along itself is not clamped: it
	// is negative before a and exceeds length past b.
	rel.rotatePoint(-Vector2d(b.x - a.x, b.y - a.y).getTheta());
	along = rel.x;
	across = std::fabs(rel.y);
	fraction = length > 0 ? std::clamp(along / length, 0.0, 1.0) : 1.0;
}

void BreadcrumbPathfinder::updateDrawNodes()
{
	drawNodes.clear();
	std::vector<Vector2d> pts;
	size_t const count = std::min(path.size(), size_t(kMaxDrawNodes));
	for (size_t i = 0; i < count; ++i)
		pts.push_back(path[i]->getPos());
	// The destination is added only when the whole route fits; otherwise the trail stops at the
	// last node taken.
	if (path.size() < size_t(kMaxDrawNodes) && macroPath.empty())
		pts.push_back(end);

	drawNodes.push_back(trailStart);
	// True while the first drawn edge leads to or past path[0]. A first corner cut from m1 to m2
	// makes it false, because the edge up to m1 ends halfway to that node.
	firstEdgeConsumesNode = true;
	bool cut = startOnCutCorner;
	auto clearLine = [this](Vector2d a, Vector2d b) {
		return !elementEngine || !elementEngine->intersectsLineWithStatic(a.x, a.y, b.x, b.y, true);
	};
	for (size_t i = 0; i + 1 < pts.size(); ++i) {
		Vector2d const p = pts[i];
		Vector2d const m2 = midpoint(p, pts[i + 1]);
		Vector2d const last = drawNodes.back();
		// Start (0,0) with points (100,0) and (100,100) gives m1 (50,0) and m2 (100,50), so the
		// trail skips the corner at (100,0). After a cut the last point already is the midpoint of
		// the edge, and only m2 is added.
		if (!cut) {
			Vector2d const m1 = midpoint(last, p);
			if (clearLine(m1, m2)) {
				drawNodes.push_back(m1);
				drawNodes.push_back(m2);
				cut = true;
				if (i == 0)
					firstEdgeConsumesNode = false;
			} else {
				drawNodes.push_back(p);
				cut = false;
			}
		} else if (clearLine(last, m2)) {
			drawNodes.push_back(m2);
			cut = true;
		} else {
			drawNodes.push_back(p);
			cut = false;
		}
		// Only the first corner's state is kept, because the next rebuild starts from
		// drawNodes[1].
		if (i == 0)
			startOnCutCorner = cut;
	}
	if (!pts.empty())
		drawNodes.push_back(pts.back());
}

bool BreadcrumbPathfinder::updateBreadcrumbPath(Vector2d walker, Vector2d target, double idleTime,
	bool fading, OvGUI::ConvexPolygons* shape)
{
	double const moved = dist(end, target);
	double const d = std::clamp(dist(walker, target), 400.0, 4000.0);
	// The target may move 100 from the trail's end when the walker is within 400 of it, 550 at
	// 2200 and 1000 from 4000 on.
	if (moved > (d - 400.0) / 3600.0 * 900.0 + 100.0)
		return false;

	double const dt = OvGUI::Timer::instance()->getDeltaT();
	oldFade -= 2.0 * dt;
	if (oldFade <= 0) {
		oldFade = 0;
		oldDrawNodes.clear();
		oldDistances.clear();
		oldEdgeHidden.clear();
	}
	fadeIn = std::clamp(float(fading ? fadeIn - dt : fadeIn + dt), 0.0f, 1.0f);

	if (drawNodes.size() < 2)
		return false;
	Vector2d const p0 = drawNodes[0], p1 = drawNodes[1];
	double along = 0, across = 0, length = 0, fraction = 0;
	getEdgeProgress(walker, p0, p1, along, across, length, fraction);
	// Progress never falls within an edge, so prints already passed don't come back when the
	// walker turns round.
	progress = std::max(progress, fraction);

	if (drawNodes.size() >= 3) {
		double along2 = 0, across2 = 0, length2 = 0, fraction2 = 0;
		getEdgeProgress(walker, p1, drawNodes[2], along2, across2, length2, fraction2);
		// Moves on early when the walker cuts the corner: nearer to the second edge's line than to
		// the first's, and past its start.
		if (across > across2 && along2 > 0) {
			incrementBreadcrumbNode(shape);
			return true;
		}
	}

	double const tolerance = idleTime >= 3 ? 50.0 : idleTime >= 1 ? 100.0 : 200.0;
	Vector2d reached = p0;
	if (length > 0)
		reached += Vector2d((p1.x - p0.x) * progress, (p1.y - p0.y) * progress);
	// The walker may be near either the furthest point reached or the edge's end. On a 300 long
	// edge at progress 0.5, going back to the start is 150 away: fine while moving, but lost after
	// one idle second, when the tolerance is 100.
	if ((dist(reached, walker) > tolerance && dist(p1, walker) > tolerance) || across > tolerance)
		return false;
	// If this uses up the trail, the call still returns true; the next one finds too few points
	// and returns false.
	if (along >= length)
		incrementBreadcrumbNode(shape);
	return true;
}

void BreadcrumbPathfinder::incrementBreadcrumbNode(OvGUI::ConvexPolygons* shape)
{
	// Must come first: the steps below change the points, parity, passed point and progress it
	// copies.
	saveOldNodes();
	// An odd number of prints ends on the foot it began with, so the next edge has to start with
	// the other.
	if (drawNodes.size() >= 2 && getNumberOfPrints(drawNodes[0], drawNodes[1]) % 2 == 1)
		footParity = !footParity;
	if (!drawNodes.empty()) {
		hasPassedPoint = true;
		passedPoint = drawNodes[0];
	}
	if (drawNodes.size() >= 2)
		trailStart = drawNodes[1];
	if (firstEdgeConsumesNode && !path.empty())
		incrementNode(false, true, shape);
	progress = 0;
	if (path.empty())
		drawNodes.clear();
	else
		updateDrawNodes();
}

void BreadcrumbPathfinder::saveOldNodes()
{
	size_t const count = std::min(drawNodes.size(), size_t(kMaxDrawNodes));
	// Ten route points with every corner cut give twelve trail points; the snapshot then drops the
	// last two.
	oldDrawNodes.assign(drawNodes.begin(), drawNodes.begin() + long(count));
	oldFade = 1.0;
	oldFootParity = footParity;
	oldHasPassedPoint = hasPassedPoint;
	oldPassedPoint = passedPoint;
	oldDistances.clear();
	double d = 0;
	for (size_t i = 0; i + 1 < oldDrawNodes.size(); ++i) {
		double const length = dist(oldDrawNodes[i], oldDrawNodes[i + 1]);
		if (i == 0)
			d = -(length * progress);
		// Distances count from the walker, so the covered part is negative: edges of 100 and 80 at
		// progress 0.4 give -40 and 60.
		oldDistances.push_back(d);
		d += length;
	}
	oldDistances.push_back(0);
	oldEdgeHidden.assign(oldDrawNodes.size(), false);
}

int BreadcrumbPathfinder::getNumberOfPrints(Vector2d a, Vector2d b)
{
	return OvGUI::roundToInt(dist(a, b) / kPrintSpacing);
}

double BreadcrumbPathfinder::getPrintOpacity(double distance)
{
	// A distance of 80 gives 0.5. Prints behind the walker have negative distances and so vanish.
	return std::clamp((distance - 10.0) / 140.0, 0.0, 1.0);
}

void BreadcrumbPathfinder::setColour(float r, float g, float b, float a)
{
	colour[0] = r;
	colour[1] = g;
	colour[2] = b;
	colour[3] = a;
}

Level* BreadcrumbPathfinder::getBreadcrumbsInLevel() { return level; }

bool BreadcrumbPathfinder::getApproxCloseDestination(Vector2d& out)
{
	if (path.size() < 2)
		return false;
	out = path[1]->getPos();
	return true;
}

void BreadcrumbPathfinder::drawBreadcrumbPath(OvGUI::Window* window, float opacity)
{
	lastPrints.clear();
	std::fill(oldEdgeHidden.begin(), oldEdgeHidden.end(), false);

	bool foot = footParity;
	double d = drawNodes.size() >= 2 ? -(dist(drawNodes[0], drawNodes[1]) * progress) : 0;
	for (size_t i = 0; i + 1 < drawNodes.size(); ++i) {
		Vector2d const a = drawNodes[i], b = drawNodes[i + 1];
		bool const hasPrev = i > 0 || hasPassedPoint;
		Vector2d const prev = i == 0 ? passedPoint : drawNodes[i - 1];
		drawBreadcrumbEdge(window, a, b, foot, opacity, true, d, hasPrev, prev);
		d += dist(a, b);
		if (getNumberOfPrints(a, b) % 2 == 1)
			foot = !foot;
	}

	foot = oldFootParity;
	for (size_t i = 0; i + 1 < oldDrawNodes.size(); ++i) {
		Vector2d const a = oldDrawNodes[i], b = oldDrawNodes[i + 1];
		if (!oldEdgeHidden[i]) {
			bool const hasPrev = i > 0 || oldHasPassedPoint;
			Vector2d const prev = i == 0 ? oldPassedPoint : oldDrawNodes[i - 1];
			drawBreadcrumbEdge(window, a, b, foot, float(opacity * oldFade), false,
				oldDistances[i], hasPrev, prev);
		}
		// Hidden edges count too, or the feet after them would be swapped.
		if (getNumberOfPrints(a, b) % 2 == 1)
			foot = !foot;
	}
}

void BreadcrumbPathfinder::drawBreadcrumbEdge(OvGUI::Window* window, Vector2d a, Vector2d b,
	bool foot, float opacity, bool current, double d, bool hasPrev, Vector2d prev)
{
	double const length = dist(a, b);
	if (length > kMaxPrintedEdge)
		return;
	bool matched = false;
	double oldDist = 0;
	if (current) {
		for (size_t i = 0; i + 1 < oldDrawNodes.size(); ++i) {
			if (oldDrawNodes[i].x == a.x && oldDrawNodes[i].y == a.y &&
				oldDrawNodes[i + 1].x == b.x && oldDrawNodes[i + 1].y == b.y) {
				// An edge in both trails is printed once, here, and left out of the snapshot pass,
				// so that its prints don't overlap.
				oldEdgeHidden[i] = true;
				oldDist = oldDistances[i];
				matched = true;
			}
		}
	}
	int const n = getNumberOfPrints(a, b);
	// Edges shorter than 10 round to no prints; leaving here also avoids dividing by zero.
	if (n <= 0)
		return;
	// Spreads the prints evenly: length 66 gives 3 prints 22 apart, at 0, 22 and 44. The end point
	// is left to the next edge's first print.
	double const step = length / n;
	double const theta = Vector2d(b.x - a.x, b.y - a.y).getTheta();

	OvGUI::ImageMap* map = footprint ? footprint->getImageMap() : nullptr;
	int hw = 0, hh = 0;
	if (map) {
		footprint->setCell();
		map->setBlitColour(colour[0], colour[1], colour[2], colour[3]);
		map->setNormalBlending();
		hw = map->getCellWidth() / 2;
		hh = map->getCellHeight() / 2;
	}
	double const sideLimit = (step + kFootShift) * 0.5;

	for (int k = 0; k < n; ++k) {
		Vector2d print(step * k, foot ? kFootShift : -kFootShift);
		print.rotatePoint(theta);
		print += a;
		double printOpacity = getPrintOpacity(step * k + d);
		// Takes the brighter of the new and the fading old opacity, so a shared edge doesn't
		// suddenly dim when the trail moves on.
		if (matched)
			printOpacity = std::max(printOpacity, getPrintOpacity(oldDist + step * k) * oldFade);
		double angle = theta - 90.0;
		// The first print stands on the corner, so it is turned to the average of both directions.
		// Depending on the turn, one foot is also pushed across towards the other side, in full
		// from 90 degrees: with step 20 the limit is 12.5, and a 45 degree turn gives 6.25.
		if (k == 0 && hasPrev) {
			double const prevTheta = Vector2d(a.x - prev.x, a.y - prev.y).getTheta();
			angle = OvGUI::getAverageAngle(in0To360(theta - 90.0), in0To360(prevTheta - 90.0));
			double const diff = OvGUI::angleDifference(theta, prevTheta);
			double const bend = OvGUI::getAverageAngle(theta, prevTheta);
			if (diff > 0 && !foot)
				print += polar(sideLimit * std::min(diff / 90.0, 1.0), in0To360(bend + 90.0));
			else if (diff <= 0 && foot)
				print += polar(sideLimit * std::min(-diff / 90.0, 1.0), in0To360(bend - 90.0));
		}
		double const alpha = opacity * fadeIn * printOpacity;
		lastPrints.push_back({print, angle, alpha});
		// A print far outside the int range of the screen stays at its end.
		if (map && window)
			map->blitAlphaRectFx(SaturateToInt32(double(window->spriteToScreenX(print.x)) - hw),
				SaturateToInt32(double(window->spriteToScreenY(print.y)) - hh), float(angle),
				1.0f, float(alpha), false, false);
		foot = !foot;
	}
}
