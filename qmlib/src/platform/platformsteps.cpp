/*
 * Forwards step names to one replaceable callback.
 */
#include "platform/platformsteps.h"

namespace {

std::function<void(char const*)>& Observer()
{
	// Built on first use, so it is ready even during static initialisation.
	static std::function<void(char const*)> observer;
	return observer;
}

} // namespace

void SetPlatformStepObserver(std::function<void(char const*)> observer)
{
	Observer() = std::move(observer);
}

void PlatformStep(char const* step)
{
	if (Observer())
		Observer()(step);
}
