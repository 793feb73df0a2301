/*
 * Keeps one optional list of names: start creates it, note appends while it exists, and stop moves
 * it out and drops it.
 */
#include "game/levels/calltrace.h"

#include <memory>

namespace {

std::unique_ptr<std::vector<std::string>> sTrace;

} // namespace

namespace CallTrace {

void start()
{
	sTrace = std::make_unique<std::vector<std::string>>();
}

std::vector<std::string> stop()
{
	std::vector<std::string> out;
	if (sTrace)
		out.swap(*sTrace);
	// Without this, note would go on recording after stop.
	sTrace.reset();
	return out;
}

void note(char const* name)
{
	if (sTrace)
		sTrace->emplace_back(name);
}

} // namespace CallTrace
