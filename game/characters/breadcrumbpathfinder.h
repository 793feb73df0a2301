#pragma once

#include "game/characters/pathfinder.h"

#include <vector>

class Level;

namespace OvGUI {
class ImageMapCellPair;
}

// The footprint trail that shows the player the way to a mission target. It plans the route
// like any walker's pathfinder, cuts the first stretch of it into a smoothed polyline through
// the midpoints of the route's edges where the cut is clear of walls, and prints footprints
// along it, left and right foot in turn, fading in with the distance from the walker. As the
// walker follows, the first edge is dropped and a snapshot of the stretch just left fades out
// over half a second.
class BreadcrumbPathfinder : public Pathfinder {
public:
	// Print spacing, the sideways shift of a foot, and the longest edge that shows prints.
	static constexpr double kPrintSpacing = 20.0;
	static constexpr double kFootShift = 5.0;
	static constexpr double kMaxPrintedEdge = 600.0;
	// Route nodes the polyline follows at most.
	static constexpr int kMaxDrawNodes = 10;

	// A print as drawn: its level position, turn (degrees) and alpha.
	struct Print {
		OvGUI::Vector2d pos{0, 0};
		double angle = 0;
		double alpha = 0;
	};

	// quality as for Pathfinder; the mission markers pass 2.
	BreadcrumbPathfinder(Level* level, ElementEngine* engine, int quality);
	~BreadcrumbPathfinder() override;

	// Plans the route, then starts the trail at start.
	void findPath(OvGUI::Vector2d start, OvGUI::Vector2d end,
		OvGUI::ConvexPolygons* shape) override;

	// Edge geometry of pos against the edge a to b: the signed distance along it from a, the
	// distance from its line, its length and the clamped fraction along (1 for a zero edge).
	virtual void getEdgeProgress(OvGUI::Vector2d pos, OvGUI::Vector2d a, OvGUI::Vector2d b,
		double& along, double& across, double& length, double& fraction);
	// Drops the first drawn edge (the walker has passed it).
	virtual void incrementBreadcrumbNode(OvGUI::ConvexPolygons* shape);
	// Takes the snapshot of the trail just before it advances.
	virtual void saveOldNodes();
	// Rebuilds the polyline from the trail start through the first route nodes.
	virtual void updateDrawNodes();
	// Prints one edge from a to b; current is false for the fading snapshot. dist is the trail
	// distance of a from the walker; prev, when hasPrev, the point before a (bends the first
	// print).
	virtual void drawBreadcrumbEdge(OvGUI::Window* window, OvGUI::Vector2d a, OvGUI::Vector2d b,
		bool foot, float opacity, bool current, double dist, bool hasPrev, OvGUI::Vector2d prev);
	// Prints an edge carries: its length / 20, rounded.
	virtual int getNumberOfPrints(OvGUI::Vector2d a, OvGUI::Vector2d b);
	// Opacity of a print at a trail distance: invisible up to 10, opaque from 150.
	virtual double getPrintOpacity(double distance);
	virtual void setColour(float r, float g, float b, float a);
	virtual Level* getBreadcrumbsInLevel();
	// The route's second node, the direction the walker should be heading; false when the
	// route has fewer than two nodes.
	virtual bool getApproxCloseDestination(OvGUI::Vector2d& out);
	// Follows the walker every frame; false when the trail is no longer good (the walker
	// left it, the target moved away from its end, or it ran out) and a new one is due.
	// idleTime is the walker's idle time; fading fades the trail out.
	virtual bool updateBreadcrumbPath(OvGUI::Vector2d walker, OvGUI::Vector2d target,
		double idleTime, bool fading, OvGUI::ConvexPolygons* shape);
	// Draws the trail and the fading snapshot.
	virtual void drawBreadcrumbPath(OvGUI::Window* window, float opacity);

	std::vector<OvGUI::Vector2d> const& getDrawNodes() const { return drawNodes; }
	bool getFootParity() const { return footParity; }
	double getProgress() const { return progress; }
	float getFadeIn() const { return fadeIn; }
	double getOldFade() const { return oldFade; }
	std::vector<OvGUI::Vector2d> const& getOldDrawNodes() const { return oldDrawNodes; }
	// The prints of the last drawBreadcrumbPath, in drawing order (also without a footprint
	// picture).
	std::vector<Print> const& getLastPrints() const { return lastPrints; }

private:
	Level* level; // not owned
	bool firstEdgeConsumesNode = false;
	OvGUI::Vector2d trailStart{0, 0};
	bool startOnCutCorner = false;
	double progress = 0;
	bool footParity = false;
	bool hasPassedPoint = false;
	OvGUI::Vector2d passedPoint{0, 0};
	float colour[4] = {1, 1, 1, 1};
	float fadeIn = 1.0f;
	std::vector<OvGUI::Vector2d> drawNodes;
	std::vector<OvGUI::Vector2d> oldDrawNodes;
	std::vector<double> oldDistances;
	std::vector<bool> oldEdgeHidden;
	double oldFade = 1.0;
	bool oldFootParity = false;
	bool oldHasPassedPoint = false;
	OvGUI::Vector2d oldPassedPoint{0, 0};
	OvGUI::ImageMapCellPair* footprint; // not owned; null without the picture
	std::vector<Print> lastPrints;
};
