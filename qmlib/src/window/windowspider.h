#pragma once

class TWindow;

// A window visitor, handed the children of a window one by one (TWindow::ForEachChild).
class TWindowSpider {
public:
	virtual ~TWindowSpider();
	// Whether the walk goes on.
	virtual bool Process(TWindow* window) = 0;
};
