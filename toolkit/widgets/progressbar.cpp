#include "toolkit/widgets/progressbar.h"

#include "toolkit/core/shapes.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

namespace OvGUI {

namespace {

// A ratio such as 0 / 0 must not leave the bar stuck on NaN for good.
double clampRatio(double r)
{
	if (!(r == r))
		return 0.0;
	boundDouble(r, 0.0, 1.0);
	return r;
}

} // namespace

ProgressBar::ProgressBar() = default;
ProgressBar::~ProgressBar() = default;

void ProgressBar::setActualRatioFull(double r)
{
	actualRatio = clampRatio(r);
}

void ProgressBar::setActualDisplayRatioFull(double r)
{
	actualRatio = clampRatio(r);
	displayRatio = actualRatio;
}

int ProgressBar::getBarWidth()
{
	return roundToInt(getPixWidth() * displayRatio);
}

void ProgressBar::updateSelf()
{
	if (easing) {
		double d = actualRatio - displayRatio;
		double dt = Timer::instance()->getDeltaT();
		// Ratio per second; the constant part makes it arrive in finite time.
		double speed = d >= 0.0 ? 4.0 * d + 0.1 : 4.0 * d - 0.1;
		displayRatio += dt * speed;
		if (speed > 0.0)
			boundDouble(displayRatio, 0.0, actualRatio);
		else
			boundDouble(displayRatio, actualRatio, 1.0);
	}
	Window::updateSelf();
}

void ProgressBar::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	int left = getLeft();
	int top = getTop();
	Shapes* shapes = Shapes::instance();
	shapes->drawFillRect(left, top, getRight(), getBottom(), 0.0, 0.0, 0.0, 1.0);
	shapes->drawFillRect(left + 1, top + 1, left + 1 + getBarWidth(), getBottom() - 1, 0.5,
		0.5, 0.5, 1.0);
}

} // namespace OvGUI
