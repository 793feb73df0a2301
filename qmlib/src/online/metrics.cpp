#include "online/metrics.h"

#include "online/gamestatehandler.h"

namespace {

class TPreviskHandler : public TGameStateHandler {
public:
	char const* GetTypeName() const override { return "TPreviskHandler"; }
};

class TPostMetricsHandler : public TGameStateHandler {
public:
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
