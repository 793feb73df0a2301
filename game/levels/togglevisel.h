#pragma once

// A member of a visibility group that story scripts show and hide as one: it switches its
// element on or off and tells the area it covers, in level coordinates, so that the path
// nodes there can be relinked.
class ToggleVisEl {
public:
	ToggleVisEl() = default;
	ToggleVisEl(ToggleVisEl const&) = delete;
	ToggleVisEl& operator=(ToggleVisEl const&) = delete;
	virtual ~ToggleVisEl() = default;

	virtual void setVisible(bool visible) = 0;
	virtual double getExtentX1() = 0;
	virtual double getExtentX2() = 0;
	virtual double getExtentY1() = 0;
	virtual double getExtentY2() = 0;
};
