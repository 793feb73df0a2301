// Orvane Sabrenauts: the process entry hands the program to the framework.
#include "base/sanitizer.h"
#include "platform/exec.h"
#include "game/screens/entry.h"

#if QM_ADDRESS_SANITIZER
#include <dlfcn.h>

// The sanitizer build checks the program for leaks at exit. What the system libraries keep for
// the whole process is not ours to free: the D-Bus connection SDL opens, and the few blocks of
// Mesa's software driver, which would look leaked once the driver is unloaded with the display
// (so it stays loaded, and the checker can still name it).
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

// The leak checker of this toolchain sometimes records a bogus range for the dynamic
// thread-local storage of Mesa's libraries and then crashes at exit while scanning it, most
// often on a loaded machine. Thread-local storage is left out of the scan: nothing of ours is
// reachable only from there.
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
#if QM_ADDRESS_SANITIZER
	KeepGraphicsDriversLoaded();
#endif
	VellumkitInit();
	QuillmoorExec(argc, argv, Main, false);
	return 0;
}
