// The game program on a copy of the demo data with one file damaged, under the X server: it
// starts and shows its first frame, its log names the damaged file in exactly one line that
// says what was wrong, and a close request from the window system (WM_DELETE_WINDOW, as a
// window manager sends it) ends it within a second with exit code 0.
//
// One row per damaged file: the file below the data folder, how it is damaged, the name the
// log gives it and what its line says. In the sanitizer build the program runs with the leak
// checker on; only the leak that libdbus keeps for the whole process is set aside
// (game_program.lsan.supp), and the exit may come later by the time the checker takes.
#include <gtest/gtest.h>

// After the test framework: the X headers define names such as None and Bool.
#include "game_testutil.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long the program may take to show its first frame: the sanitizer build on a busy
// machine is slow, and nothing here depends on it being fast.
constexpr auto kFirstFrameDeadline = std::chrono::seconds(90);
// How soon after the close request the program must have closed its window and ended.
constexpr auto kCloseDeadline = std::chrono::seconds(1);
// How long to wait for a late exit before it is forced, so that a slow close is reported
// with its real duration rather than as a hang.
constexpr auto kForcedExitDeadline = std::chrono::seconds(20);

#if defined(__SANITIZE_ADDRESS__)
// In the sanitizer build the leak checker scans the whole process after the program has
// finished, which takes about a second of its own on a busy machine: there the program must
// have closed its window within kCloseDeadline, and the exit may come this much later.
constexpr auto kLeakCheckAllowance = std::chrono::seconds(10);
constexpr bool kLeakChecked = true;
#else
constexpr auto kLeakCheckAllowance = std::chrono::seconds(0);
constexpr bool kLeakChecked = false;
#endif

// The OpenGL driver Mesa loads for the X server of the tests.
char const kSoftwareGlDriver[] = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";

// The sanitizer runtime this test program was loaded with, empty without one.
std::string SanitizerRuntime()
{
	std::ifstream maps("/proc/self/maps");
	for (std::string line; std::getline(maps, line);) {
		size_t const at = line.find('/');
		if (at != std::string::npos && line.find("/libasan.so", at) != std::string::npos)
			return line.substr(at);
	}
	return std::string();
}

std::string ReadWhole(fs::path const& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWhole(fs::path const& path, std::string const& bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The image-map file with more maps before its closing tag.
std::string WithImageMaps(std::string xml, std::string const& maps)
{
	size_t const end = xml.rfind("</imagemaps>");
	return end == std::string::npos ? xml : xml.insert(end, maps);
}

struct DamagedFile {
	char const* name; // of the test
	char const* file; // below the data folder
	std::function<std::string(std::string const&)> damage; // the damaged bytes of the file
	char const* logName; // the file as the log names it
	char const* line; // what that one line says
};

DamagedFile const kDamagedFiles[] = {
	{"ImageMapGridOverTwoBillionSquared", "assets/graphics/imagemaps.xml",
		[](std::string const& xml) {
			return WithImageMaps(xml, R"(<imagemap name="huge" width="2000000000")"
			                          R"( height="2000000000"><cellgrid width="1" height="1"/>)"
			                          R"(</imagemap>)");
		},
		"graphics/imagemaps.xml",
		"imagemap huge: a cellgrid of 1 x 1 over 2000000000 x 2000000000 passes the limit"},
	{"ImageMapCellOverTheWholeIntRange", "assets/graphics/imagemaps.xml",
		[](std::string const& xml) {
			return WithImageMaps(xml, R"(<imagemap name="wide" width="512" height="512">)"
			                          R"(<cell name="wide_cell" x1="-2147483648" y1="-2147483648")"
			                          R"( x2="2147483647" y2="2147483647"/></imagemap>)");
		},
		"graphics/imagemaps.xml", "imagemap wide: cell number 1, (-2147483648, -2147483648) to "
		"(2147483647, 2147483647), lies outside the picture of 512 x 512"},
	{"ImageMapsCutShort", "assets/graphics/imagemaps.xml",
		[](std::string const& xml) { return xml.substr(0, xml.size() / 2); },
		"graphics/imagemaps.xml", "ends before its root element closes (cut short)"},
};

// Windows of earlier runs can go away between listing them and asking about them: the
// failed request then just finds nothing, instead of ending the test program.
int IgnoreXError(Display*, XErrorEvent*)
{
	return 0;
}

// The pixel at (x, y) of the window as red, green and blue; false when it cannot be read.
bool ReadPixel(Display* display, ::Window window, int x, int y, int rgb[3])
{
	XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
	if (!image)
		return false;
	unsigned long const pixel = XGetPixel(image, 0, 0);
	unsigned long const masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
	for (int i = 0; i < 3; ++i) {
		unsigned long mask = masks[i];
		int shift = 0;
		while (mask && !(mask & 1)) {
			mask >>= 1;
			++shift;
		}
		rgb[i] = mask ? int(((pixel >> shift) & mask) * 255 / mask) : 0;
	}
	XDestroyImage(image);
	return true;
}

bool Near(int const rgb[3], int r, int g, int b)
{
	return std::abs(rgb[0] - r) <= 2 && std::abs(rgb[1] - g) <= 2 && std::abs(rgb[2] - b) <= 2;
}

// The viewable top-level window of that process (by _NET_WM_PID) that takes
// WM_DELETE_WINDOW; 0 while there is none.
::Window FindWindowOf(Display* display, pid_t pid)
{
	Atom const pidAtom = XInternAtom(display, "_NET_WM_PID", False);
	::Window rootReturn = 0;
	::Window parent = 0;
	::Window* children = nullptr;
	unsigned count = 0;
	if (!XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count))
		return 0;
	::Window found = 0;
	for (unsigned i = 0; i < count && !found; ++i) {
		Atom type = 0;
		int format = 0;
		unsigned long items = 0;
		unsigned long after = 0;
		unsigned char* data = nullptr;
		bool const ours = XGetWindowProperty(display, children[i], pidAtom, 0, 1, False,
		                      XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
		                  data && items == 1 && format == 32 &&
		                  pid_t(*reinterpret_cast<unsigned long*>(data)) == pid;
		if (data)
			XFree(data);
		XWindowAttributes a;
		if (ours && XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
			found = children[i];
	}
	if (children)
		XFree(children);
	return found;
}

// One run of the program on a temporary copy of the demo data: its folders, the child and
// its log. The destructor ends a child still running and removes the folders.
class ProgramRun {
public:
	ProgramRun()
	{
		std::string pattern = (fs::temp_directory_path() / "qmdamaged-XXXXXX").string();
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back(0);
		if (mkdtemp(buffer.data()))
			root = buffer.data();
	}

	~ProgramRun()
	{
		if (pid > 0 && !exited) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
		std::error_code ignored;
		if (!root.empty())
			fs::remove_all(root, ignored);
	}

	ProgramRun(ProgramRun const&) = delete;
	ProgramRun& operator=(ProgramRun const&) = delete;

	fs::path data() const { return root / "data"; }
	std::string log() const { return ReadWhole(root / "log.txt"); }

	// Starts the program on the copied data, its standard output and error in the log.
	bool start()
	{
		std::vector<std::string> env;
		for (char** e = environ; *e; ++e) {
			std::string const entry = *e;
			std::string const key = entry.substr(0, entry.find('='));
			if (key != "VELLUMKIT_RESOURCES" && key != "XDG_DATA_HOME" &&
			    key != "XDG_DESKTOP_DIR" && key != "LSAN_OPTIONS" && key != "LD_PRELOAD")
				env.push_back(entry);
		}
		env.push_back("VELLUMKIT_RESOURCES=" + data().string());
		env.push_back("XDG_DATA_HOME=" + (root / "xdg").string());
		env.push_back("XDG_DESKTOP_DIR=" + (root / "desktop").string());
		char const* lsan = std::getenv("LSAN_OPTIONS");
		env.push_back(std::string("LSAN_OPTIONS=") + (lsan ? lsan : "") +
		              ":suppressions=" QM_SOURCE_DIR "/tests/game/game_program.lsan.supp");
		if (kLeakChecked) {
			// Mesa's software driver is unloaded when the program closes its display, and
			// with it the globals that still point at its few blocks, which the leak checker
			// would then report as leaked. Loaded from the start (after the sanitizer runtime,
			// which must come first), it stays, and the checker sees what really leaks.
			std::string const runtime = SanitizerRuntime();
			if (!runtime.empty() && fs::exists(kSoftwareGlDriver))
				env.push_back("LD_PRELOAD=" + runtime + " " + kSoftwareGlDriver);
		}
		std::vector<char*> envp;
		for (std::string& e : env)
			envp.push_back(e.data());
		envp.push_back(nullptr);

		std::string const logPath = (root / "log.txt").string();
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(),
		                                 O_WRONLY | O_CREAT | O_TRUNC, 0600);
		posix_spawn_file_actions_adddup2(&actions, 2, 1);
		char const* path = QM_GAME_PROGRAM;
		char* argv[] = {const_cast<char*>(path), nullptr};
		int const failed = posix_spawn(&pid, path, &actions, nullptr, argv, envp.data());
		posix_spawn_file_actions_destroy(&actions);
		return failed == 0;
	}

	// The exit status once the child has ended (128 + signal for a signal), else -1.
	int poll()
	{
		if (exited)
			return status;
		int raw = 0;
		if (waitpid(pid, &raw, WNOHANG) != pid)
			return -1;
		exited = true;
		status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
		return status;
	}

	fs::path root;
	pid_t pid = 0;

private:
	bool exited = false;
	int status = -1;
};

// Failures name the row, not its bytes.
void PrintTo(DamagedFile const& row, std::ostream* out)
{
	*out << row.name;
}

class DamagedDataX11Test : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedDataX11Test, OneLineNamesTheFileAndACloseEndsTheProgramWithinASecond)
{
	if (!std::getenv("DISPLAY"))
		GTEST_SKIP() << "needs an X server (DISPLAY)";
	DamagedFile const& row = GetParam();

	ProgramRun run;
	ASSERT_FALSE(run.root.empty());
	fs::copy(QM_SOURCE_DIR "/data", run.data(), fs::copy_options::recursive);
	fs::path const damaged = run.data() / row.file;
	std::string const original = ReadWhole(damaged);
	ASSERT_FALSE(original.empty()) << row.file;
	std::string const bytes = row.damage(original);
	ASSERT_NE(bytes, original);
	WriteWhole(damaged, bytes);

	Display* display = XOpenDisplay(nullptr);
	ASSERT_NE(display, nullptr);
	XSetErrorHandler(IgnoreXError);
	ASSERT_TRUE(run.start());

	// The first frame is up when the demo screen shows: its parchment, the brown panel at the
	// top left and the blue one in the middle (away from the pointer, which starts at the
	// centre). All three are drawn without pictures, so they show whatever file is damaged.
	struct Probe {
		int x, y, r, g, b;
	} const probes[] = {{400, 20, 229, 206, 158}, {100, 100, 150, 117, 51}, {460, 340, 51, 102, 153}};
	::Window window = 0;
	bool shown = false;
	Clock::time_point const startDeadline = Clock::now() + kFirstFrameDeadline;
	while (!shown && run.poll() == -1 && Clock::now() < startDeadline) {
		if (!window)
			window = FindWindowOf(display, run.pid);
		shown = window != 0;
		for (Probe const& p : probes) {
			int rgb[3];
			shown = shown && ReadPixel(display, window, p.x, p.y, rgb) && Near(rgb, p.r, p.g, p.b);
		}
		if (!shown)
			usleep(20000);
	}
	if (!shown) {
		int const status = run.poll();
		XCloseDisplay(display);
		FAIL() << (status == -1 ? "no first frame within the deadline"
		                        : "the program ended before its first frame, status " +
		                              std::to_string(status))
		       << "; its log:\n"
		       << run.log();
	}

	gametest::RequestClose(display, window);
	Clock::time_point const requested = Clock::now();
	Clock::duration windowClosed = Clock::duration::max();
	int status = -1;
	while ((status = run.poll()) == -1 && Clock::now() < requested + kForcedExitDeadline) {
		XWindowAttributes a;
		if (windowClosed == Clock::duration::max() &&
		    (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable))
			windowClosed = Clock::now() - requested;
		usleep(2000);
	}
	auto const took = Clock::now() - requested;
	XCloseDisplay(display);
	auto ms = [](Clock::duration d) {
		return int(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
	};
	if (windowClosed == Clock::duration::max())
		windowClosed = took;

	std::string const log = run.log();
	RecordProperty("msToEndAfterTheCloseRequest", ms(took));
	ASSERT_NE(status, -1) << "the program did not end after the close request; its log:\n" << log;
	EXPECT_LE(windowClosed, kCloseDeadline)
		<< "the window closed " << ms(windowClosed) << " ms after the close request";
	EXPECT_LE(took, kCloseDeadline + kLeakCheckAllowance)
		<< "the program ended " << ms(took) << " ms after the close request";
	EXPECT_EQ(status, 0) << "its log:\n" << log;

	std::vector<std::string> naming;
	std::istringstream lines(log);
	for (std::string line; std::getline(lines, line);)
		if (line.find(row.logName) != std::string::npos)
			naming.push_back(line);
	ASSERT_EQ(naming.size(), 1u) << "lines naming " << row.logName << " in the log:\n" << log;
	EXPECT_NE(naming[0].find(row.line), std::string::npos) << naming[0];
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedDataX11Test, ::testing::ValuesIn(kDamagedFiles),
	[](::testing::TestParamInfo<DamagedFile> const& info) { return std::string(info.param.name); });

} // namespace
