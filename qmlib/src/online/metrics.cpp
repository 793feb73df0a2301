#include "online/metrics.h"

#include "online/gamestatehandler.h"

namespace {

class TPreviskHandler : public TGameStateHandler {
public:
	bool SetState(char const*, char const*) override { return false; }
	char const* GetTypeName() const override { return "TPreviskHandler"; }
};

class TPostMetricsHandler : public TGameStateHandler {
public:
	bool SetState(char const*, char const*) override { return false; }
	char const* GetTypeName() const override { return "TPostMetricsHandler"; }
};

} // namespace

TGameStateHandler* PreviskHandlerFactory()
{
	return new TPreviskHandler();
}

TGameStateHandler* PostMetricsHandlerFactory()
{
	return new TPostMetricsHandler();
}

void PostMetrics()
{
}
