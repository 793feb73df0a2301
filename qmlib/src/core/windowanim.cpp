/*
 * Passes each animation step to a window, and detaches from it on destruction if still its current
 * animation.
 */
#include "core/windowanim.h"

#include "core/window.h"

TWindowAnim::TWindowAnim(TWindow* window) : TAnimTask(nullptr), mWindow(window)
{
}

TWindowAnim::~TWindowAnim()
{
	if (mWindow && mWindow->mAnim == this)
		mWindow->mAnim = nullptr;
}

bool TWindowAnim::Animate()
{
	return mWindow ? mWindow->OnTaskAnimate() : false;
}
