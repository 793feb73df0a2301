#pragma once

#include "base/animtask.h"

class TWindow;

// A window's animation task: calls the window's OnTaskAnimate whenever it comes due and ends
// when that answers false. It lives in the task list of the window's modal window and runs on
// that window's clock. Either side may go first: each clears the other's pointer.
class TWindowAnim : public TAnimTask {
public:
	explicit TWindowAnim(TWindow* window);
	~TWindowAnim() override;

	bool Animate() override;
	TWindow* GetWindow() const { return mWindow; }

private:
	friend class TWindow;

	// Not owned; null once either side is gone.
	TWindow* mWindow;
};
