/*
 * Forwards Animate to a window, with the back pointers cleared by whichever side goes first.
 */
#include "window/windowanim.h"

#include "window/window.h"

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
