#pragma once

#include "game/levels/element.h"

namespace OvGUI {
class BinaryFile;
class XmlElement;
} // namespace OvGUI

class WaveMakerType;

// An emitter of waves on water. It shows one wave at a time: an animated picture of its type
// that appears at a random point on a small circle around the emitter, waits invisibly, fades
// in while it starts to drift in the emit direction, holds, fades out and is replaced by a
// new wave with fresh random timings. It keeps moving while the game is frozen.
//
// Binary record in a layer's block of wave makers (the layer reads the type index to find
// the type, then readBinary the rest):
//   int type index (WaveMakerManager's table; -1 for a type not in it), int x, int y
//   (rounded), double emit direction (degrees), double emit radius
// XML record: "type" (int, written, not read), "x", "y" (int, 0 when absent), "emitdir",
// "emitrad" (double, unchanged when absent). The level files keep wave makers in the binary
// file only.
class WaveMakerElement : public Element {
public:
	// The type is not owned; without one the wave maker shows nothing.
	explicit WaveMakerElement(WaveMakerType* type);
	~WaveMakerElement() override;

	OvGUI::Vector2d getPos() override { return pos; }
	// A new position re-files the element in its quadtree.
	void setPos(OvGUI::Vector2d p) override;
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	double getAngle() override { return 0.0; }
	double getWidth() override { return 256.0; }
	double getHeight() override { return 256.0; }
	bool isDrawnElsewhere() override { return false; }
	// The position truncated toward zero -+ 128.
	int getExtentX1() override;
	int getExtentX2() override;
	int getExtentY1() override;
	int getExtentY2() override;
	double getBiggerDim() override { return 256.0; }
	int getElementType() override { return kElementWaveMaker; }
	int getIntersectionType() override { return kIntersectNone; }
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return nullptr; }
	double getDiameter() override { return 362.0; }
	double getRadius() override { return 181.0; }
	bool getDeleteMe() override { return false; }
	double getDrawPointY() override { return pos.y; }
	bool ignoreFreeze() override { return true; }
	// update(the frame time of the toolkit timer).
	void update() override;
	// The current wave while it is visible; the emit circle and direction while the wave
	// makers' debug view is on.
	void draw(OvGUI::Window* window) override;
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }

	virtual void setWaveMakerType(WaveMakerType* t) { type = t; }
	virtual WaveMakerType* getWaveMakerType() { return type; }
	virtual void setEmitDirection(double degrees) { emitDirection = degrees; }
	virtual double getEmitDirection() { return emitDirection; }
	virtual void setEmitRadius(double r) { emitRadius = r; }
	virtual double getEmitRadius() { return emitRadius; }
	virtual void readXML(OvGUI::XmlElement& xml);
	// From x on; the caller has read the type index.
	virtual void readBinary(OvGUI::BinaryFile& file, int version);
	virtual void writeXML(OvGUI::XmlElement& xml);
	virtual void writeBinary(OvGUI::BinaryFile& file, int version);
	// Called once after reading: a new wave at a random point of its life, so that the
	// waves along a shore are out of step.
	virtual void initRandomTimeAndFade();
	// Advances the wave by dt seconds.
	virtual void update(double dt);
	// A new wave: a random look, speed and timings, at a random point of the emit circle.
	virtual void setUpNewWave();

	// Reads and drops the rest of a record (from x on) whose type index names no type, so
	// that the next record is read from the right place.
	static void skipBinary(OvGUI::BinaryFile& file, int version);

	OvGUI::Vector2d getWavePos() const { return wavePos; }
	// -1 until the first wave.
	int getDrawerIndex() const { return drawerIndex; }
	double getWaveSpeed() const { return waveSpeed; }
	double getAlpha() const { return alpha; }
	double getTime() const { return time; }
	double getFadeInTime() const { return fadeInTime; }
	double getFullVisibleTime() const { return fullVisibleTime; }
	double getFadeOutTime() const { return fadeOutTime; }
	double getFullFadedTime() const { return fullFadedTime; }

private:
	WaveMakerType* type; // not owned: the manager's
	OvGUI::Vector2d pos{0, 0};
	double emitDirection = 270.0;
	double emitRadius = 10.0;
	OvGUI::Vector2d wavePos{0, 0};
	int drawerIndex = -1;
	double waveSpeed = 100.0;
	double alpha = 0.0;
	double time = 0.0;
	double fadeInTime = 0.0;
	double fullVisibleTime = 0.0;
	double fadeOutTime = 0.0;
	double fullFadedTime = 0.0;
	Quadtree* quadtree = nullptr; // not owned
};
