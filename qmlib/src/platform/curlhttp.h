#pragma once

#include <atomic>

#include "online/simplehttp.h"

// Installs the libcurl back end of TSimpleHttp (once; later calls do nothing). The platform
// does it at start-up; tests that reach a local server do it themselves.
void RegisterCurlHttpBackEnd();

// The libcurl back end itself: runs one transfer to its end on the calling thread (see
// THttpPerform). A request that starts on https follows redirects only to https; one that
// starts on http follows them to http or https.
bool PerformCurlTransfer(THttpTransfer const& transfer, THttpSink const& sink,
	std::atomic<bool> const& abort);
