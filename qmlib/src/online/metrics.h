#pragma once

class TGameStateHandler;

// Usage metrics. The handlers below collect nothing yet and the exit statistics post
// nothing: the online services that fill them in are not part of the framework yet, but
// the platform already registers and calls them at the points where they belong.

// A new handler for the early-preview metrics ("previsk" setting).
TGameStateHandler* PreviskHandlerFactory();
// A new handler whose data is posted at exit ("postmetrics" setting).
TGameStateHandler* PostMetricsHandlerFactory();
// Posts the exit statistics; needs the configuration and the file layer. Failures are
// silent.
void PostMetrics();
