#pragma once

// Installs the libcurl back end of TSimpleHttp (once; later calls do nothing). The platform
// does it at start-up; tests that reach a local server do it themselves.
void RegisterCurlHttpBackEnd();
