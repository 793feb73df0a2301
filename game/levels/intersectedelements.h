#pragma once

#include "toolkit/geometry/vector2d.h"

class Element;

// One collision record: the element that must react, its partner and the push-out vector
// its test produced. Made with new by Element::intersectAndAddToList; the collision pass
// applies and destroys it once every pair of the frame has been tested.
class IntersectedElements {
public:
	IntersectedElements(Element* first, Element* second, OvGUI::Vector2d push)
		: first(first), second(second), push(push)
	{
	}

	Element* first;  // reacts; not owned
	Element* second; // not owned
	OvGUI::Vector2d push;
};
