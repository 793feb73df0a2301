#pragma once

class Element;

// A marker that points at an element of a level (a mission marker at a character, a pick-up
// or a horse). The element keeps the markers that point at it and tells each when it goes
// away, having taken it out of its own list first, so that the marker's clean-up finds
// nothing left to remove there.
class ElementMarker {
public:
	// The element is going away: the marker lets go of it (nothing when it points elsewhere).
	virtual void elementGone(Element* element) = 0;

protected:
	ElementMarker() = default;
	~ElementMarker() = default;
};
