// Entry point of every test program. It sets the headless defaults before any test runs, so
// that a test binary behaves the same under ctest and when started by hand: SDL gets its
// dummy video driver unless the program is one of the X11 tests, SDL and OpenAL make no
// sound. A value already in the environment wins. An error in the debug log fails the test
// that logs it unless the test expects it (support/logexpect.h).
#include <gtest/gtest.h>

#include "logexpect.h"

#include <cstdlib>

// What SDL and the graphics libraries keep for the whole process is not ours to free: SDL's
// D-Bus connection (made even with the dummy video driver), and a few bytes of Mesa's
// software driver, which the X11 test programs keep loaded (below) so that the leak checker
// of the sanitizer build can still name it at exit.
extern "C" char const* __lsan_default_suppressions()
{
	return "leak:libdbus-1.so\n"
	       "leak:swrast_dri.so\n"
	       "leak:libGLX_mesa.so\n"
	       "leak:libLLVM-15.so\n"
	       // What the dynamic loader allocates for dlopen, which only thread-local storage
	       // points to (see below).
	       "leak:_dl_map_object_deps\n"
	       "leak:add_to_global_resize\n";
}

#ifdef QM_TEST_NEEDS_X11
#include <dlfcn.h>

// The leak checker of this toolchain sometimes records a bogus range for the dynamic
// thread-local storage of Mesa's libraries and then crashes at exit while scanning it. The X11
// test programs do not scan thread-local storage: nothing of ours is reachable only from there.
extern "C" char const* __lsan_default_options()
{
	return "use_tls=0";
}

namespace {

void KeepGraphicsDriversLoaded()
{
	for (char const* library : {"libGL.so.1", "libGLX_mesa.so.0", "libLLVM-15.so.1",
	         "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
		dlopen(library, RTLD_NOW | RTLD_NODELETE);
}

} // namespace
#endif

int main(int argc, char** argv)
{
#ifdef QM_TEST_NEEDS_X11
	KeepGraphicsDriversLoaded();
#else
	setenv("SDL_VIDEODRIVER", "dummy", 0);
#endif
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	setenv("ALSOFT_DRIVERS", "null", 0);
	setenv("QM_SOURCE_DIR", QM_SOURCE_DIR, 0);
	testing::InitGoogleTest(&argc, argv);
	WatchLogErrors();
	return RUN_ALL_TESTS();
}
