// Orvane Sabrenauts: the process entry hands the program to the framework.
#include "platform/exec.h"
#include "game/screens/entry.h"

#if defined(__SANITIZE_ADDRESS__)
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
	       "leak:libLLVM-15.so\n";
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
#if defined(__SANITIZE_ADDRESS__)
	KeepGraphicsDriversLoaded();
#endif
	VellumkitInit();
	QuillmoorExec(argc, argv, Main, false);
	return 0;
}
