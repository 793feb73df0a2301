// The demo played as a new player plays it: the real program on a bare X server (no window
// manager), driven by xdotool, its window read back. Each step gives an order as a player
// does (a key, a click on the ground, a character, a door or a button) and waits for what a
// player sees come of it: the picture, or the level and position the developer's console
// reports. The console (the access code, then the backquote key) answers through the
// program's log, where Lua's print writes.
//
// The first start (no profile: full screen over the whole screen, the logo screens, straight
// into the game) up to the hero's first level-up: a walk, Margaux's question answered, the inn
// and Gurdane's letter, the comic upstairs, the fight with the three brigands, with "Try Again"
// whenever the hero falls, and the level-up window closed with its OK; then the inventory (his
// equipped sabre, pistol and boots), the city map and the world map. There the player quits,
// and the next start's Play goes on with the hero whole: the shop (a belt bought and sold
// again, his thanks each time), the ferry to the horse dealer (a horse bought and mounted) and
// the boat back, the lever and the gangway to England (the watchman's question, Marin's errand
// beside the letter's, the guards at Harlowe's door) and back; then England again to the end:
// Marin's keg and the powder store's blast (its cut-scene skipped), Marin paid, Harlowe's house
// (the letter, his question, the pay); there the player quits, and the next start's Play goes
// on from the quay before Harlowe's door: in again, his chest and the fine flintlock's Yes/No
// box, the guards' fight, Harlowe's boat home, Vastro and the last title. Then a last start:
// the achievements screen with the letter's award, then the main menu's Play goes on with the
// saved game, the view on the hero, and the inn's door takes him in and out again; he dies, and
// after Try Again, his boots still on, the view follows him and the inn's door takes him in. No
// start may log an error.
#include <gtest/gtest.h>

// After the test framework: the X headers define names such as None and Bool.
#include "base/color.h"
#include "game_testutil.h"
#include "support/golden.h"

#include <X11/Xatom.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Everything a step waits for may take long on a loaded two-core machine running the
// sanitizer build; nothing here depends on it being fast.
constexpr auto kPatience = std::chrono::seconds(90);

constexpr int kGameWidth = 800;
constexpr int kGameHeight = 600;

std::string ReadWhole(fs::path const& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Xdotool(std::vector<std::string> args)
{
	return gametest::RunXdotool(std::move(args));
}

bool PollFor(std::function<bool()> const& done, Clock::duration patience = kPatience)
{
	return gametest::PollUntil(Clock::now() + patience, done, std::chrono::milliseconds(50));
}

// One start of the program on the demo data, with the player's folder below a data home that
// outlives it, its output in a log of its own.
class Program {
public:
	Program(Display* d, fs::path home, fs::path log) : display(d), logPath(std::move(log))
	{
		std::vector<std::string> env = gametest::EnvironmentWith(
			{std::string("VELLUMKIT_RESOURCES=") + QM_SOURCE_DIR + "/data",
				"XDG_DATA_HOME=" + home.string()});
		std::vector<char*> envp = gametest::Pointers(env);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
		                                 0600);
		posix_spawn_file_actions_adddup2(&actions, 1, 2);
		char const* path = ::qmtest::gameProgram();
		char* argv[] = {const_cast<char*>(path), nullptr};
		if (posix_spawn(&pid, path, &actions, nullptr, argv, envp.data()) != 0)
			pid = 0;
		posix_spawn_file_actions_destroy(&actions);
	}

	~Program()
	{
		if (pid > 0 && !ended) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
	}

	Program(Program const&) = delete;
	Program& operator=(Program const&) = delete;

	std::string log() const { return ReadWhole(logPath); }
	bool running()
	{
		if (ended || pid <= 0)
			return false;
		int status = 0;
		if (waitpid(pid, &status, WNOHANG) == pid) {
			ended = true;
			exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		}
		return !ended;
	}

	// Waits for the program's window and learns where the 800 x 600 picture lies in it: the
	// whole window in a window of that size, letterboxed and centred in a larger one.
	bool findWindow()
	{
		Atom const pidAtom = XInternAtom(display, "_NET_WM_PID", False);
		bool const found = PollFor([&] {
			window = gametest::FindTopLevelWindow(display, [&](::Window w, XWindowAttributes const&) {
				Atom type = 0;
				int format = 0;
				unsigned long items = 0, after = 0;
				unsigned char* data = nullptr;
				bool const ours = XGetWindowProperty(display, w, pidAtom, 0, 1, False, XA_CARDINAL,
				                      &type, &format, &items, &after, &data) == Success &&
				                  data && items == 1 &&
				                  pid_t(*reinterpret_cast<unsigned long*>(data)) == pid;
				if (data)
					XFree(data);
				return ours;
			});
			return window != 0 || !running();
		});
		if (!found || !window)
			return false;
		XWindowAttributes a;
		XGetWindowAttributes(display, window, &a);
		::Window child = 0;
		XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
		scale = std::min(double(a.width) / kGameWidth, double(a.height) / kGameHeight);
		left += int(std::lround((a.width - kGameWidth * scale) / 2));
		top += int(std::lround((a.height - kGameHeight * scale) / 2));
		windowWidth = a.width;
		windowHeight = a.height;
		return true;
	}

	// A point of the game's picture on the screen.
	int screenX(double x) const { return left + int(std::lround(x * scale)); }
	int screenY(double y) const { return top + int(std::lround(y * scale)); }

	// The colour of a point of the game's picture.
	bool pixel(double x, double y, int rgb[3]) const
	{
		return gametest::ReadPixel(display, DefaultRootWindow(display), screenX(x), screenY(y), rgb);
	}

	// The pixels of an area of the game's picture, row by row.
	std::vector<uint32_t> grab(int x, int y, int w, int h) const
	{
		return gametest::GrabArea(display, DefaultRootWindow(display), screenX(x), screenY(y),
		                          int(std::lround(w * scale)), int(std::lround(h * scale)));
	}

	// The game screen's health bar: red at its left end, where even a hero near death has some.
	bool showsHealthBar() const { return healthBarRedAt({16, 20}); }
	// The health bar full: red to under the ointment button's edge, where a bar a hair short
	// of full shows its dark back.
	bool showsFullHealthBar() const { return healthBarRedAt({16, 100, 196}); }
	bool healthBarRedAt(std::initializer_list<int> xs) const
	{
		for (int x : xs) {
			int rgb[3];
			if (!pixel(x, 18, rgb) || rgb[0] < 130 || rgb[1] > 90 || rgb[2] > 80)
				return false;
		}
		return true;
	}

	// The game's picture as the screen shows it (0xRRGGBB, row by row) and its size; empty
	// when it could not be read whole.
	std::vector<uint32_t> picture(int& w, int& h) const
	{
		w = int(std::lround(kGameWidth * scale));
		h = int(std::lround(kGameHeight * scale));
		std::vector<uint32_t> p =
			gametest::GrabArea(display, DefaultRootWindow(display), left, top, w, h);
		if (p.size() != size_t(w) * size_t(h))
			p.clear();
		return p;
	}

	// The answers of the question bubbles on the screen, top to bottom: each a point of the
	// picture on its line, right of its round bullet (an orange-brown dot ringed in dark brown
	// on the bubble's pale paper).
	std::vector<std::pair<double, double>> bubbleAnswers() const
	{
		int w = 0, h = 0;
		std::vector<uint32_t> const p = picture(w, h);
		if (p.empty())
			return {};
		auto channel = [&](int x, int y, int c) {
			return int((p[size_t(y) * w + x] >> (16 - 8 * c)) & 0xFF);
		};
		auto paper = [&](int x, int y) {
			return channel(x, y, 0) > 160 && channel(x, y, 1) > 160 && channel(x, y, 2) > 140;
		};
		auto dot = [&](int x, int y) {
			int const r = channel(x, y, 0), g = channel(x, y, 1), b = channel(x, y, 2);
			return r > 145 && r < 205 && g > 95 && g < 150 && b > 40 && b < 95 && r - g > 35;
		};
		int const d = std::max(4, int(std::lround(6 * scale / 1.28)));
		std::vector<std::pair<int, int>> found;
		for (int y = d; y < h - d; ++y)
			for (int x = d; x < w - d; ++x) {
				if (!dot(x, y) || !paper(x - d, y) || !paper(x + d, y) || !paper(x, y - d) ||
				    !paper(x, y + d))
					continue;
				bool const known = std::any_of(found.begin(), found.end(), [&](auto const& f) {
					return std::abs(f.first - x) < 3 * d && std::abs(f.second - y) < 3 * d;
				});
				if (!known)
					found.emplace_back(x, y);
			}
		std::vector<std::pair<double, double>> answers;
		for (auto const& [x, y] : found)
			answers.emplace_back(x / scale + 30, y / scale);
		return answers;
	}

	// The patches of bubble paper on the picture, in the picture's own pixels (x1, y1, x2,
	// y2): the pale, faintly yellow inside of a speech or thought bubble (or of a tag) over
	// whatever lies behind it, round its dark letters. A picture pale all over (lightning)
	// gives none.
	std::vector<std::array<int, 4>> paperPatches() const
	{
		int w = 0, h = 0;
		std::vector<uint32_t> const p = picture(w, h);
		if (p.empty())
			return {};
		std::vector<char> paper(p.size());
		size_t pale = 0;
		for (size_t i = 0; i < p.size(); ++i) {
			int const r = int(p[i] >> 16 & 0xFF), g = int(p[i] >> 8 & 0xFF), b = int(p[i] & 0xFF);
			paper[i] = r >= 185 && g >= 185 && b >= 160 && std::abs(r - g) <= 16 && r - b >= 5 &&
			           r - b <= 35;
			pale += r > 170 && g > 170 && b > 170;
		}
		if (pale * 5 > p.size() * 2)
			return {};
		std::vector<std::array<int, 4>> patches;
		std::vector<size_t> stack;
		for (size_t start = 0; start < p.size(); ++start) {
			if (paper[start] != 1)
				continue;
			std::array<int, 4> box = {w, h, -1, -1};
			size_t area = 0;
			paper[start] = 2;
			stack.push_back(start);
			while (!stack.empty()) {
				size_t const i = stack.back();
				stack.pop_back();
				int const x = int(i % size_t(w)), y = int(i / size_t(w));
				++area;
				box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
				       std::max(box[3], y)};
				for (auto [nx, ny] : {std::pair{x - 1, y}, std::pair{x + 1, y}, std::pair{x, y - 1},
				                      std::pair{x, y + 1}}) {
					size_t const n = size_t(ny) * size_t(w) + size_t(nx);
					if (nx >= 0 && nx < w && ny >= 0 && ny < h && paper[n] == 1) {
						paper[n] = 2;
						stack.push_back(n);
					}
				}
			}
			// Larger than the pointer's arrow.
			if (double(area) >= 300 * scale * scale)
				patches.push_back(box);
		}
		return patches;
	}

	// Where the character's mouth (54 above his feet) is on the picture.
	bool mouthOnScreen(char const* name, double& x, double& y)
	{
		std::istringstream in(ask(std::string("(function() local x, y = getCharacterPos('") + name +
		                          "') return x, y, getCameraPos() end)()"));
		double px = 0, py = 0, cx = 0, cy = 0;
		if (!(in >> px >> py >> cx >> cy))
			return false;
		x = kGameWidth / 2 + px - cx;
		y = kGameHeight / 2 + py - 54 - cy;
		return true;
	}

	// Looks at the bubbles until one shows within the reach of the point of the picture (a
	// speaker's mouth) while ready() (asked before each look) holds: what was wrong with any
	// bubble seen meanwhile (its paper at the picture's edge, where the bubble's frame would
	// be cut off, or over a button of the HUD), or that none showed there; empty when all was
	// well. The picture is taken under the name.
	std::string bubblesWhole(std::string const& name, double x, double y, double reach,
	                         std::function<bool()> const& ready)
	{
		// The HUD's buttons: pause, inventory, map and dismount along the bottom left, the
		// weapons' at the bottom right, the ointment's at the top.
		static constexpr int kButtons[][4] = {
			{10, 549, 196, 597}, {707, 553, 796, 597}, {198, 3, 246, 51}};
		std::string faults;
		bool const seen = PollFor([&] {
			bool near = false, counts = ready();
			for (std::array<int, 4> const& b : paperPatches()) {
				double const x1 = b[0] / scale, y1 = b[1] / scale, x2 = (b[2] + 1) / scale,
				             y2 = (b[3] + 1) / scale;
				std::string const at = " at " + std::to_string(int(x1)) + ", " +
				                       std::to_string(int(y1)) + " - " + std::to_string(int(x2)) +
				                       ", " + std::to_string(int(y2));
				if (x1 < 3 || y1 < 3 || x2 > kGameWidth - 3 || y2 > kGameHeight - 3)
					faults += "a bubble cut by the picture's edge" + at + "; ";
				for (auto const& k : kButtons)
					if (x1 < k[2] && k[0] < x2 && y1 < k[3] && k[1] < y2)
						faults += "a bubble over a HUD button" + at + "; ";
				near = near || (counts && std::hypot(std::clamp(x, x1, x2) - x,
				                                     std::clamp(y, y1, y2) - y) < reach);
			}
			if (!faults.empty() || near)
				shot(name);
			return !faults.empty() || near;
		});
		return seen ? faults
		            : "no bubble near " + std::to_string(int(x)) + ", " + std::to_string(int(y));
	}

	// Clicks the answer of a question bubble (0 the first) until the console's answer is the
	// expected one: the bubble may still be fading in, or gone and asked again.
	bool answerUntil(size_t answer, std::string const& expression, std::string const& expected)
	{
		return PollFor([&] {
			if (ask(expression) == expected)
				return true;
			std::vector<std::pair<double, double>> const answers = bubbleAnswers();
			if (answers.size() > answer)
				click(answers[answer].first, answers[answer].second);
			return false;
		});
	}

	// Talks to a character as a player does until the console's answer is the expected one:
	// a click on him whenever the hero stands idle and no bubble of his is open (the pointer
	// then out of his way), and a click on the answer of his question (0 the first; none
	// when negative) once it shows. With readOn, a bubble of his that has shown no answers
	// twice running is one that waits for a click, and is clicked (just above his head).
	bool talkUntil(char const* name, int answer, std::string const& expression,
	               std::string const& expected, bool readOn = false)
	{
		std::string const idle = std::string("characterHasOpenBubble(\"") + name +
		                         "\"), isCharacterIdle(\"corvellin\")";
		std::string const where = std::string("getCharacterPos(\"") + name + "\")";
		bool waitingBefore = false;
		return PollFor([&] {
			if (ask(expression) == expected)
				return true;
			std::vector<std::pair<double, double>> const answers = bubbleAnswers();
			std::string const state = ask(idle);
			bool const waiting = readOn && answers.empty() && state.rfind("true", 0) == 0;
			double x = 0, y = 0;
			if (answer >= 0 && answers.size() > size_t(answer)) {
				click(answers[size_t(answer)].first, answers[size_t(answer)].second);
			} else if (waiting && waitingBefore) {
				double cx = 0, cy = 0;
				if (askPoint(where, x, y) && askPoint("getCameraPos()", cx, cy))
					click(kGameWidth / 2 + x - cx + 20, kGameHeight / 2 + y - cy - 95);
			} else if (state == "false\ttrue") {
				if (askPoint(where, x, y))
					clickWorld(x, y - 30);
			}
			waitingBefore = waiting;
			pointerAside();
			return false;
		});
	}

	// Clicks the point of the picture until the console's answer is the expected one (a click
	// while a window still slides or fades in is lost).
	bool clickUntil(double x, double y, std::string const& expression, std::string const& expected)
	{
		return PollFor([&] {
			if (ask(expression) == expected)
				return true;
			click(x, y);
			return false;
		});
	}

	// A tutorial box over the top left corner of the picture: its paper seen (the picture
	// then taken under the name), then its OK clicked until the box has gone.
	bool closeBox(double okX, double okY, std::string const& name)
	{
		int rgb[3];
		EXPECT_TRUE(PollFor([&] { return pixel(20, 20, rgb) && rgb[0] > 220 && rgb[1] > 205; }))
			<< "the box";
		shot(name);
		return clickUntil(okX, okY, "hasActiveTutorialDialogue()", "false");
	}

	// The pointer out of the way, over the top of the picture: a character's bubble does not
	// open while the pointer rests on him.
	void pointerAside()
	{
		Xdotool({"mousemove", std::to_string(screenX(400)), std::to_string(screenY(60))});
	}

	// Whether a full-screen window of parchment shows: the inventory (parchment to its left
	// edge, black below its frame; the pause window over the dimmed game has neither) or the
	// map (parchment to the bottom).
	bool showsInventory() const
	{
		int rgb[3];
		return pixel(300, 400, rgb) && rgb[0] > 200 && rgb[1] > 185 && rgb[2] > 140 &&
		       pixel(50, 300, rgb) && rgb[0] > 200 && rgb[1] > 185 && rgb[2] > 140 &&
		       pixel(400, 590, rgb) && rgb[0] < 40 && rgb[1] < 40 && rgb[2] < 40;
	}
	// The city map: parchment in the margin right of the map (a map may run up to the title)
	// and at the bottom.
	bool showsCityMap() const
	{
		int rgb[3];
		return pixel(790, 300, rgb) && rgb[0] > 220 && rgb[1] > 205 && rgb[2] > 165 &&
		       pixel(400, 585, rgb) && rgb[0] > 200 && rgb[1] > 185 && rgb[2] > 140;
	}
	// The world map: the sea west of France.
	bool showsWorldMap() const
	{
		int rgb[3];
		return pixel(50, 300, rgb) && rgb[2] > 120 && rgb[2] > rgb[0] + 30 &&
		       pixel(60, 450, rgb) && rgb[2] > 120 && rgb[2] > rgb[0] + 30;
	}
	// None of them: the game screen, whatever the hero's health.
	bool showsGameScreen() const { return !showsInventory() && !showsCityMap() && !showsWorldMap(); }

	// The number of pixels of an area of the picture whose colour passes the test.
	int countPixels(int x, int y, int w, int h, std::function<bool(int, int, int)> const& test) const
	{
		int n = 0;
		for (uint32_t const c : grab(x, y, w, h))
			n += test(int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF));
		return n;
	}

	void key(char const* name) { Xdotool({"key", name}); }

	// Presses the key whenever the screen it leaves shows, until the screen it opens shows: a
	// key the game has not taken yet (a screen still fading) is pressed again.
	bool keyUntil(char const* name, std::function<bool()> const& from,
	              std::function<bool()> const& to)
	{
		return PollFor([&] {
			if (from())
				key(name);
			return gametest::PollUntil(Clock::now() + std::chrono::seconds(10), to);
		});
	}

	// Moves the pointer to the point of the picture and clicks there.
	bool click(double x, double y)
	{
		return Xdotool({"mousemove", std::to_string(screenX(x)), std::to_string(screenY(y))}) &&
		       Xdotool({"click", "1"});
	}

	// Whether the main menu shows: the evening sun behind its boat.
	bool showsMenu() const
	{
		int rgb[3];
		return pixel(640, 300, rgb) && rgb[0] > 220 && rgb[1] > 140 && rgb[1] < 210 && rgb[2] < 140;
	}

	// Whether the pause window (or the level-up window) shows: its parchment by its bottom left
	// corner, a yellow far from grey, over a whole patch. A bright pixel is not enough: the
	// white a door's passage fades from, the inn's pale floor and the flash of the store's
	// blast are bright, pale things of the world pass by, and a click on the Resume button's
	// place then walks the hero somewhere.
	bool showsPause() const
	{
		long const side = std::lround(10 * scale);
		int const parchment = countPixels(295, 395, 10, 10, [](int r, int g, int b) {
			return r > 220 && r < 248 && g > 205 && g < 232 && b > 158 && b < 187 && r - b > 45;
		});
		return side > 0 && parchment * 10L >= side * side * 9;
	}

	// Switches the cheat keys on: the access code, typed over the pause window. The game takes
	// keys only once it has fully started (the pause key is refused before): Escape is pressed
	// until the pause window shows. The code's first letter then resumes the game, or, where a
	// tutorial keeps the pause, the Resume button does.
	bool enableConsole()
	{
		// Without a window manager the keyboard goes where the pointer is.
		Xdotool({"mousemove", std::to_string(screenX(400)), std::to_string(screenY(300))});
		XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
		XSync(display, False);
		bool const paused = PollFor([&] {
			key("Escape");
			return gametest::PollUntil(Clock::now() + std::chrono::seconds(15),
			                           [&] { return showsPause(); });
		});
		if (!paused)
			return false;
		Xdotool({"type", "--delay", "40", "pyrnelk"});
		return PollFor([&] { return log().find("Cheat keys on") != std::string::npos; }) &&
		       PollFor([&] {
			       if (showsPause())
				       click(400, 268);
			       return !showsPause();
		       });
	}

	// The values of a Lua expression (several separated by tabs), as the console prints them:
	// the console opens, runs the line and closes again.
	std::string ask(std::string const& expression)
	{
		std::string const tag = "@" + std::to_string(++asked) + "@";
		if (!setConsole(true))
			return "(no console for " + expression + ")";
		Xdotool({"type", "--delay", "3", "print(\"" + tag + "\", " + expression + ")"});
		key("Return");
		std::string answer;
		bool const answered = PollFor([&] {
			std::string const text = log();
			size_t const at = text.find(tag + "\t");
			if (at == std::string::npos)
				return false;
			size_t const end = text.find('\n', at);
			if (end == std::string::npos)
				return false;
			answer = text.substr(at + tag.size() + 1, end - at - tag.size() - 1);
			return true;
		});
		setConsole(false);
		return answered ? answer : "(no answer to " + expression + ")";
	}

	// Whether the console is open, as the game's log last said.
	bool consoleOpen() const
	{
		std::string const text = log();
		size_t const opened = text.rfind("Console open\n");
		size_t const closed = text.rfind("Console closed\n");
		return opened != std::string::npos && (closed == std::string::npos || opened > closed);
	}

	// How often the game's log says the console opened or closed.
	int consoleToggles() const
	{
		std::string const text = log();
		int n = 0;
		for (char const* line : {"Console open\n", "Console closed\n"})
			for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
				++n;
		return n;
	}

	// Opens or closes the console and waits until the log says so. A press is given only when
	// the game has answered every earlier one: a busy machine may take many seconds to deliver
	// a key, and a second press behind a slow first one would close the console again under
	// the line being typed, whose letters would then reach the game (P pauses it, M opens the
	// map, I the inventory). A press unanswered for a minute is taken as lost.
	bool setConsole(bool open)
	{
		return PollFor([&] {
			int const toggles = consoleToggles();
			if (toggles >= consolePresses ||
			    Clock::now() - consolePressed > std::chrono::seconds(60)) {
				consolePresses = toggles;
				if (consoleOpen() == open)
					return true;
				key("grave");
				++consolePresses;
				consolePressed = Clock::now();
			}
			return false;
		});
	}

	// Two numbers of an answer.
	bool askPoint(std::string const& expression, double& x, double& y)
	{
		std::istringstream in(ask(expression));
		return bool(in >> x >> y);
	}

	// Clicks the point of the hero's level, where the camera shows it now (the view's centre
	// is the camera's position).
	bool clickWorld(double x, double y)
	{
		double cx = 0, cy = 0;
		if (!askPoint("getCameraPos()", cx, cy))
			return false;
		if (std::abs(x - cx) >= kGameWidth / 2 || std::abs(y - cy) >= kGameHeight / 2)
			return false;
		return click(kGameWidth / 2 + x - cx, kGameHeight / 2 + y - cy);
	}

	// Clicks the point of the hero's level (a door) whenever the hero stands idle, until the
	// console's answer is the expected one: a click the game has not taken yet (a screen
	// still fading out) is given again, as a player would.
	bool clickWorldUntil(double x, double y, std::string const& expression,
	                     std::string const& expected)
	{
		bool const done = PollFor([&] {
			if (ask(expression) == expected)
				return true;
			if (resumedFromPause())
				return false;
			if (heroSettled(true))
				clickWorld(x, y);
			return false;
		});
		if (!done)
			report("clicking " + std::to_string(x) + " " + std::to_string(y) + " for " +
			       expression + " to be " + expected);
		return done;
	}

	// Whether the hero stands idle; with orStill, or where he stood for a while (walking on
	// the spot against someone in the way of his goal, which a new order takes him round; but
	// he stands so in a talk too, which a click would cut short).
	bool heroSettled(bool orStill = false)
	{
		std::string const answer =
			ask("isCharacterIdle(\"corvellin\"), getCharacterPos(\"corvellin\")");
		std::istringstream in(answer);
		std::string idle;
		double x = NAN, y = NAN;
		in >> idle >> x >> y;
		Clock::time_point const now = Clock::now();
		if (x != heroX || y != heroY) {
			heroX = x;
			heroY = y;
			heroMoved = now;
		}
		heroSeen = "idle " + idle + " at " + std::to_string(x) + " " + std::to_string(y);
		return idle == "true" ||
		       (orStill && !std::isnan(x) && now - heroMoved > std::chrono::seconds(3));
	}

	// A failed step: a picture of the screen, where the hero was last seen and the game's
	// log's last 40 lines.
	void report(std::string const& step)
	{
		shot("failed");
		std::string const text = log();
		size_t from = text.size();
		for (int lines = 0; from > 0 && lines <= 40; --from)
			lines += text[from - 1] == '\n';
		ADD_FAILURE() << step << " in " << level() << ", the hero last seen " << heroSeen
		              << "; the game's log ends:\n" << text.substr(from);
	}

	// A game found paused, or behind a screen a key opened (a letter meant for the console that
	// reached the game: P and space pause it, M opens the map, I the inventory), goes on as a
	// player would: the map and the inventory close by their keys, the pause by its Resume
	// button. The maps are looked for first: the world map's land is parchment where the pause
	// window shows.
	bool resumedFromPause()
	{
		if (showsWorldMap() || showsCityMap()) {
			key("m");
			return true;
		}
		if (showsInventory()) {
			key("i");
			return true;
		}
		if (!showsPause())
			return false;
		click(400, 268);
		return true;
	}

	// Clicks a character's body, a little above its feet, whenever the hero stands idle, until
	// the console's answer is the expected one: a character who walks about may have moved
	// between the question where she is and the click.
	bool clickCharacterUntil(char const* name, std::string const& expression,
	                         std::string const& expected)
	{
		return PollFor([&] {
			if (ask(expression) == expected)
				return true;
			double x = 0, y = 0;
			if (heroSettled() && askPoint(std::string("getCharacterPos(\"") + name + "\")", x, y))
				clickWorld(x, y - 30);
			return false;
		});
	}

	// A click on the ground (a point of the hero's level on the screen): the hero walks
	// there and stops.
	// A point further than the view reaches is walked to in legs, each to a point on the
	// screen towards it. With levelUpMayCome, a window over the paused game ends the walk
	// there (true): it is the level-up window, which the caller closes. The walk fails when
	// the hero has come no nearer for three minutes: on a busy machine a long walk takes
	// longer than that as a whole.
	bool walkTo(double x, double y, bool levelUpMayCome = false)
	{
		double lastX = NAN, lastY = NAN;
		double nearest = INFINITY;
		Clock::time_point cameNearer = Clock::now();
		bool stalled = false;
		std::string seen = "no answer to where he is";
		bool const reached = PollFor([&] {
			if (levelUpMayCome && showsPause())
				return true;
			if (Clock::now() - cameNearer > std::chrono::minutes(3)) {
				stalled = true;
				return true;
			}
			double hx = 0, hy = 0, cx = 0, cy = 0;
			std::string const where = ask("getCharacterPos(\"corvellin\")");
			if (!(std::istringstream(where) >> hx >> hy)) {
				seen = where;
				return false;
			}
			if (std::hypot(hx - x, hy - y) < nearest - 1) {
				nearest = std::hypot(hx - x, hy - y);
				cameNearer = Clock::now();
			}
			// Where he was at the last look: standing, or walking on the spot against
			// something in his way (a new order then sets him going).
			bool const still = hx == lastX && hy == lastY;
			lastX = hx;
			lastY = hy;
			if (resumedFromPause())
				return false;
			std::string const idleAnswer = ask("isCharacterIdle(\"corvellin\")");
			bool const idle = idleAnswer == "true";
			seen = "at " + where + (still ? " (still)" : "") + ", idle " + idleAnswer;
			// A point within a step of him counts as reached: a click there would be on his
			// own body.
			if (std::hypot(hx - x, hy - y) < 40)
				return idle || still;
			if ((!idle && !still) || !askPoint("getCameraPos()", cx, cy))
				return false;
			double const dx = std::clamp(x - cx, -320.0, 320.0);
			double const dy = std::clamp(y - cy, -220.0, 220.0);
			seen += ", camera at " + std::to_string(cx) + " " + std::to_string(cy) + ", clicked";
			click(kGameWidth / 2 + dx, kGameHeight / 2 + dy);
			return false;
		}, std::chrono::minutes(20)) && !stalled;
		if (!reached) {
			heroSeen = seen;
			report("walking to " + std::to_string(x) + " " + std::to_string(y));
		} else if (!showsPause()) {
			EXPECT_TRUE(heroOnGround()) << "after walking to " << x << " " << y;
		}
		return reached;
	}

	// Whether the picture shows the hero on the ground of his level, not on the black beyond
	// its edge: the strip round his feet, twice as wide as he is, is less than half black
	// (his boots and his shadow are dark, but only the nothing beyond the ground is black
	// through and through). A door's fade is black for a while: the picture is looked at until
	// it shows him on the ground, for as long as a step waits.
	bool heroOnGround()
	{
		return PollFor([&] {
			double hx = 0, hy = 0, cx = 0, cy = 0;
			if (!askPoint("getCharacterPos(\"corvellin\")", hx, hy) ||
			    !askPoint("getCameraPos()", cx, cy))
				return false;
			std::vector<uint32_t> const strip = grab(int(std::lround(kGameWidth / 2 + hx - cx)) - 24,
			                                         int(std::lround(kGameHeight / 2 + hy - cy)) - 4,
			                                         48, 12);
			size_t const black = size_t(std::count_if(strip.begin(), strip.end(), [](uint32_t c) {
				return (c >> 16 & 0xFF) < 8 && (c >> 8 & 0xFF) < 8 && (c & 0xFF) < 8;
			}));
			return !strip.empty() && black * 2 < strip.size();
		});
	}

	// Clicks the ground at the point of the view nearest to (x, y) of the hero's level (far
	// away: a point on the view's edge), the camera at (cx, cy), the hero where heroSettled()
	// last saw him. A click that left him where he stood fell on something (a horse, a
	// passer-by): the next goes beside it, above, below, left and right in turn.
	void clickTowards(double x, double y, double cx, double cy)
	{
		static constexpr double kAside[][2] = {{0, 0}, {0, -50}, {0, 50}, {-50, 0}, {50, 0}};
		aside = heroX == clickedX && heroY == clickedY ? aside + 1 : 0;
		clickedX = heroX;
		clickedY = heroY;
		double const dx = std::clamp(x - cx, -320.0, 320.0) + kAside[aside % 5][0];
		double const dy = std::clamp(y - cy, -220.0, 220.0) + kAside[aside % 5][1];
		click(kGameWidth / 2 + dx, kGameHeight / 2 + dy);
	}

	std::string level() { return ask("getCharacterLevel(\"corvellin\")"); }

	// Waits for the console's answer to be the expected one (asking again and again).
	bool waitAnswer(std::string const& expression, std::string const& expected)
	{
		return PollFor([&] { return ask(expression) == expected; });
	}

	// Whether the hero stands within the view, and the camera follows him (waiting for it: a
	// door, a boat or a load puts him down a few frames before the view is on him).
	bool heroShownAndFollowed()
	{
		return waitAnswer("isCharacterOnScreen(\"corvellin\"), isCameraFollowingCharacter()",
		                  "true\ttrue");
	}

	// With QM_PLAYTHROUGH_SHOTS set to a folder, the screen as a picture there, to see what a
	// failing step saw.
	void shot(std::string const& name)
	{
		char const* folder = std::getenv("QM_PLAYTHROUGH_SHOTS");
		if (!folder)
			return;
		int w = 0, h = 0;
		std::vector<TColor32> pixels;
		for (uint32_t rgb : picture(w, h))
			pixels.emplace_back(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255);
		if (!pixels.empty())
			goldentest::WritePng(std::filesystem::path(folder) / (name + ".png"), w, h, pixels);
	}

	// The README's pictures are taken here: the picture, and what it shows of the hero as a
	// player then has it, his health bar full (seen in the picture) and no ointment (none is
	// bought or found on the way).
	void shotAsThePlayerHasIt(std::string const& name)
	{
		bool const full = showsFullHealthBar();
		shot(name);
		EXPECT_TRUE(full) << "his health bar in " << name << ": "
		                  << ask("getRatioHealth('corvellin')");
		EXPECT_EQ(ask("numOfItemType('ointment')"), "0") << "his ointments in " << name;
	}

	// Asks the window to close as a window manager would, and waits for the program's end.
	int quit()
	{
		gametest::RequestClose(display, window);
		PollFor([&] { return !running(); }, std::chrono::seconds(gametest::kExitPatience));
		return ended ? exitCode : -1;
	}

	Display* display;
	fs::path logPath;
	pid_t pid = 0;
	::Window window = 0;
	int left = 0, top = 0;
	double scale = 1;
	int windowWidth = 0, windowHeight = 0;

private:
	bool ended = false;
	int exitCode = -1;
	int asked = 0;
	// The console's toggles asked for so far (answered or not), and when the last was.
	int consolePresses = 0;
	Clock::time_point consolePressed{};
	// Where heroSettled() saw the hero last, since when, and what it saw.
	double heroX = NAN, heroY = NAN;
	Clock::time_point heroMoved = Clock::now();
	std::string heroSeen = "nowhere yet";
	// Where clickTowards() found him at its last click, and how often running.
	double clickedX = NAN, clickedY = NAN;
	int aside = 0;
};

using gametest::ShareDiffering;

class PlayThroughX11Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY"))
			GTEST_SKIP() << "needs an X server (DISPLAY)";
		display = XOpenDisplay(nullptr);
		ASSERT_NE(display, nullptr);
		// A key held past the repeat delay (a busy machine may hold the console's letters
		// that long between xdotool's press and release) would be typed twice.
		XAutoRepeatOff(display);
		XSync(display, False);
		std::string pattern = (fs::temp_directory_path() / "qmplay-XXXXXX").string();
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back(0);
		ASSERT_NE(mkdtemp(buffer.data()), nullptr);
		root = buffer.data();
	}

	void TearDown() override
	{
		if (display)
			XCloseDisplay(display);
		std::error_code ignored;
		// The programs' logs go with the pictures, to read what a failing step missed.
		if (char const* folder = std::getenv("QM_PLAYTHROUGH_SHOTS"); folder && !root.empty())
			for (auto const& entry : fs::directory_iterator(root, ignored))
				if (entry.path().extension() == ".txt")
					fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename(),
					              fs::copy_options::overwrite_existing, ignored);
		if (!root.empty())
			fs::remove_all(root, ignored);
	}

	// Starts the program (the nth start) and waits for its window.
	std::unique_ptr<Program> start(int n)
	{
		auto program = std::make_unique<Program>(display, root / "home",
		                                         root / ("log" + std::to_string(n) + ".txt"));
		EXPECT_GT(program->pid, 0);
		EXPECT_TRUE(program->findWindow()) << program->log();
		return program;
	}

	// Ends the program through its window and checks its log.
	void quit(Program& program)
	{
		EXPECT_EQ(program.quit(), 0) << program.log();
		std::istringstream lines(program.log());
		for (std::string line; std::getline(lines, line);)
			EXPECT_NE(line.rfind("error:", 0), 0u) << line;
	}

	Display* display = nullptr;
	fs::path root;
	// The hero died in a fight and the player clicked "Try Again".
	bool triedAgain = false;

	// The main menu of a later start: its Play goes on with the saved game; the cheat keys
	// then switched on for the console.
	void playFromTheMenu(Program& game)
	{
		ASSERT_TRUE(PollFor([&] {
			if (game.showsMenu())
				game.click(115, 425);
			return game.showsHealthBar();
		})) << "Play";
		ASSERT_TRUE(game.enableConsole()) << game.log();
	}

	// "You have died.": its box comes down from the top, and its button, once the box has
	// settled, starts the hero again with the view on him; the level-up window he earned
	// before he fell may come up first.
	void tryAgain(Program& game)
	{
		auto showsBox = [&] {
			int rgb[3];
			return game.pixel(270, 300, rgb) && rgb[0] > 200 && rgb[1] > 185;
		};
		ASSERT_TRUE(PollFor(showsBox)) << "the box";
		// A click while the box still comes down may miss its button.
		bool const again = PollFor([&] {
			if (showsBox())
				game.click(400, 346);
			return game.showsHealthBar() || game.showsPause();
		});
		if (!again)
			game.shot("tryagainfailed");
		ASSERT_TRUE(again) << "Try Again";
		ASSERT_TRUE(game.waitAnswer("isCharacterAlive(\"corvellin\")", "true"));
		EXPECT_TRUE(game.heroShownAndFollowed());
		// What he wore when he fell he wears again.
		EXPECT_EQ(game.ask("numOfItemType('boots_1'), isItemEquipped('boots_1')"), "1\ttrue");
		triedAgain = true;
		game.shot("triedagain");
	}

	// How a fight the player leads ends.
	enum class Fought { kWon, kDied, kPaused, kUnfinished };

	// Fights the named enemies as a player does, a click on one still standing every few
	// seconds (at the picture's edge, towards one beyond it), until none stands or the hero
	// falls, or, with watchPause, the pause window (his level-up) comes up.
	Fought fight(Program& game, std::vector<char const*> const& names, bool watchPause)
	{
		// The camera's position, then the feet of each of them still standing in the hero's
		// level (one beaten before a Try Again stays beaten, out of the world).
		std::string standing = "(function() local t = {getCameraPos()} for _, n in ipairs({";
		for (char const* name : names)
			standing += std::string("'") + name + "', ";
		standing += "}) do if characterExists(n) and isCharacterAlive(n) and "
		            "getCharacterLevel(n) == getCharacterLevel('corvellin') then "
		            "local x, y = getCharacterPos(n) t[#t + 1] = x t[#t + 1] = y end end "
		            "return table.unpack(t) end)()";
		Fought outcome = Fought::kUnfinished;
		// A player gives his orders a few seconds apart, as the blows fall.
		Clock::time_point nextClick = Clock::now();
		bool const ended = PollFor([&] {
			if (game.ask("isCharacterAlive(\"corvellin\")") != "true") {
				outcome = Fought::kDied;
				return true;
			}
			std::istringstream in(game.ask(standing));
			double cx = 0, cy = 0, ex = 0, ey = 0;
			if (!(in >> cx >> cy))
				return false;
			if (!(in >> ex >> ey)) {
				outcome = Fought::kWon;
				return true;
			}
			if (watchPause && game.showsPause()) {
				// The level-up window comes with his second level (it may have come up before this
				// fight began). Pale paper seen there without it is something else, and the hero
				// may have fallen since the question above.
				std::istringstream now(game.ask("isCharacterAlive(\"corvellin\"), getPlayerLevel()"));
				std::string alive, level;
				now >> alive >> level;
				if (alive != "true") {
					outcome = Fought::kDied;
					return true;
				}
				if (level != "1") {
					outcome = Fought::kPaused;
					return true;
				}
			}
			if (Clock::now() >= nextClick) {
				game.click(std::clamp(400 + ex - cx, 20.0, 780.0),
				           std::clamp(300 + ey - cy - 30, 20.0, 580.0));
				nextClick = Clock::now() + std::chrono::milliseconds(2500);
			}
			return false;
		}, std::chrono::minutes(4));
		EXPECT_TRUE(ended) << game.ask("getCharacterPos(\"corvellin\")") << " | "
		                   << game.ask(standing);
		return outcome;
	}

	// I opens the inventory: the hero's sabre, pistol and boots in its first three squares,
	// each marked as equipped; its OK goes back. M opens the city map, with the hero's blue pin
	// and the yellow marker of the mission under way; its zoom button switches to the world
	// map of France and England, and M goes back.
	void inventoryAndMaps(Program& game)
	{
		EXPECT_EQ(game.ask("numOfItemType('sword_1'), numOfItemType('pistol_flintlock_1'), "
		                   "numOfItemType('boots_1'), isItemEquipped('sword_1'), "
		                   "isItemEquipped('pistol_flintlock_1'), isItemEquipped('boots_1')"),
		          "1\t1\t1\ttrue\ttrue\ttrue");
		// A hero near death after the fight has his health bar throb and the screen flash red:
		// the other screens are told by their own look.
		ASSERT_TRUE(game.keyUntil("i", [&] { return !game.showsInventory(); },
		                          [&] { return game.showsInventory(); }))
			<< "the inventory";
		// Its squares: 55 apart from (45, 108); the last one of the bottom row stays empty.
		auto square = [&](int column, int row, int dx, int dy, int size) {
			return game.grab(45 + 55 * column + dx, 108 + 55 * row + dy, size, size);
		};
		// The item and the equipped tick of each square against the empty one.
		ASSERT_TRUE(PollFor([&] {
			for (int column = 0; column < 3; ++column)
				if (ShareDiffering(square(column, 0, 8, 8, 30), square(7, 6, 8, 8, 30)) < 0.2 ||
				    ShareDiffering(square(column, 0, 45, 45, 10), square(7, 6, 45, 45, 10)) < 0.1)
					return false;
			return true;
		})) << "sabre, pistol and boots, equipped";
		game.shot("inventory");
		ASSERT_TRUE(PollFor([&] {
			if (game.showsInventory())
				game.click(722, 522);
			return game.showsGameScreen();
		})) << "OK";

		ASSERT_TRUE(game.keyUntil("m", [&] { return game.showsGameScreen(); },
		                          [&] { return game.showsCityMap(); }))
			<< "the map";
		auto yellow = [](int r, int g, int b) { return r > 200 && g > 180 && b < 90; };
		auto blue = [](int r, int g, int b) { return b > 180 && r < 150 && b > g + 30; };
		EXPECT_TRUE(PollFor([&] {
			return game.countPixels(40, 120, 720, 360, yellow) > 20 &&
			       game.countPixels(40, 120, 720, 360, blue) > 20;
		})) << "the marker and the hero's pin";
		game.shot("citymap");
		// The zoom button at the bottom left.
		ASSERT_TRUE(PollFor([&] {
			if (game.showsCityMap())
				game.click(26, 582);
			return gametest::PollUntil(Clock::now() + std::chrono::seconds(5),
			                           [&] { return game.showsWorldMap(); });
		})) << "the world map";
		game.shot("worldmap");
		ASSERT_TRUE(game.keyUntil("m", [&] { return game.showsWorldMap(); },
		                          [&] { return game.showsGameScreen(); }))
			<< "back to the game";
	}

	// The shopkeeper east of the start: his question, the buy screen with the box that tells
	// how to buy, a leather belt bought (not worn), the screen closed, and his thanks.
	void shop(Program& game)
	{
		ASSERT_TRUE(game.walkTo(-9360, 17220));
		std::string const francs = game.ask("getMoney()");
		// A click on him: the hero walks up, and the question comes while the pointer still
		// rests on him.
		ASSERT_TRUE(PollFor([&] {
			if (game.bubbleAnswers().size() >= 3)
				return true;
			double x = 0, y = 0;
			if (game.ask("characterHasOpenBubble('shopkeeper'), isCharacterIdle('corvellin')") ==
			        "false\ttrue" &&
			    game.askPoint("getCharacterPos('shopkeeper')", x, y))
				game.clickWorld(x, y - 30);
			return false;
		})) << "his question, the pointer on him";
		game.shotAsThePlayerHasIt("shopquestion");
		ASSERT_TRUE(game.talkUntil("shopkeeper", 0, "isBuyScreenShowing()", "true")) << "the buy screen";
		// The box over the top left corner, then its OK.
		ASSERT_TRUE(game.waitAnswer("hasActiveTutorialDialogue()", "true")) << "the buying box";
		ASSERT_TRUE(game.closeBox(248, 136, "buyscreen"));
		int rgb[3];
		// The belt (the second row's sixth square), then Buy; asked whether to wear it, No.
		// Its picture once the box by it has gone and it holds still.
		std::vector<uint32_t> belt;
		ASSERT_TRUE(PollFor([&] {
			std::vector<uint32_t> now = game.grab(328, 171, 36, 36);
			bool const still = !now.empty() && now == belt && game.pixel(20, 20, rgb) &&
			                   rgb[0] < 150;
			belt = std::move(now);
			return still;
		}));
		auto dimmed = [&] { return game.pixel(100, 400, rgb) && rgb[0] < 170; };
		ASSERT_TRUE(PollFor([&] {
			if (game.ask("numOfItemType('belt_1')") == "1")
				return true;
			if (!dimmed()) {
				game.click(350, 190);
				game.click(687, 468);
			}
			return false;
		})) << "bought";
		EXPECT_EQ(game.ask("getMoney() + 21"), francs);
		// His thanks last four seconds from the screen's close: a busy machine answers the
		// console slowly, so they are looked for with each question whether it has closed.
		auto closeAndBeThanked = [&](char const* screen, std::function<void()> const& close) {
			std::string const asked = std::string(screen) + ", characterHasOpenBubble('shopkeeper')";
			std::string state;
			EXPECT_TRUE(PollFor([&] {
				state = game.ask(asked);
				if (state.rfind("false", 0) == 0)
					return true;
				close();
				return false;
			})) << "closed";
			return state == "false\ttrue" ||
			       game.waitAnswer("characterHasOpenBubble('shopkeeper')", "true");
		};
		EXPECT_TRUE(closeAndBeThanked("isBuyScreenShowing()", [&] {
			if (dimmed())
				game.click(469, 320);
			else
				game.click(722, 522);
		})) << "his thanks";
		EXPECT_EQ(game.ask("isItemEquipped('belt_1')"), "false");
		EXPECT_TRUE(PollFor([&] { return game.showsGameScreen(); }));
		game.shot("shopthanks");

		// Short of a horse's price, he sells the belt again: the chat's second answer opens the
		// sell screen, where the belt's square (the console gives its place) is clicked, then
		// Sell.
		ASSERT_TRUE(game.waitAnswer("characterHasOpenBubble('shopkeeper')", "false"));
		ASSERT_TRUE(game.talkUntil("shopkeeper", 1, "isSellScreenShowing()", "true"))
			<< "the sell screen";
		bool const sold = PollFor([&] {
			if (game.ask("numOfItemType('belt_1')") == "0")
				return true;
			if (game.ask("hasActiveTutorialDialogue()") == "true") {
				game.click(248, 136);
				return false;
			}
			double x = 0, y = 0;
			if (game.askPoint("getInventoryItemPos(getIndexOfItemType('belt_1'))", x, y) &&
			    x > 0 && y > 0) {
				game.click(x, y);
				game.click(687, 468);
			}
			return false;
		});
		if (!sold)
			game.shot("sellfailed");
		ASSERT_TRUE(sold) << "sold";
		EXPECT_GT(std::stoi(game.ask("getMoney()")) + 21, std::stoi(francs));
		EXPECT_TRUE(closeAndBeThanked("isSellScreenShowing()", [&] { game.click(722, 522); }))
			<< "his thanks";
		game.shot("soldbelt");
	}

	// West to the lever, which lowers the palisade across the road, and over the gangway at
	// the road's west end to England: the watchman steps up and asks the hero's business while
	// the harbour holds still; on the quay Marin calls him over, a second mission whose marker
	// the map shows beside the letter's; the guards turn him away from Harlowe's door, and he
	// goes back to France by the harbour's gangway.
	void england(Program& game)
	{
		ASSERT_TRUE(game.walkTo(-10150, 17420));
		ASSERT_TRUE(game.clickWorldUntil(-10240, 17440,
			"getClickObjectTileState(getClickObjectID('start_lever'))", "2")) << "the lever";
		game.shot("lever");
		ASSERT_TRUE(game.walkTo(-10660, 17470));
		ASSERT_TRUE(game.clickWorldUntil(-10760, 17520, "getCharacterLevel(\"corvellin\")", "england"))
			<< "the gangway";
		ASSERT_TRUE(game.waitAnswer("characterHasOpenBubble('watchman')", "true")) << "the watchman";
		EXPECT_EQ(game.ask("isFrozenOrLocked()"), "true") << "the harbour holds still";
		EXPECT_TRUE(PollFor([&] { return game.bubbleAnswers().size() >= 2; })) << "his question";
		game.shotAsThePlayerHasIt("watchman");
		// Marin calls from his crate at the right end of the quay once the question has gone:
		// every bubble whole on the picture and clear of the HUD's buttons.
		double mx = 0, my = 0;
		ASSERT_TRUE(game.mouthOnScreen("marin", mx, my));
		EXPECT_EQ(game.bubblesWhole("marinscall", mx, my, 60, [&] {
			std::vector<std::pair<double, double>> const answers = game.bubbleAnswers();
			if (!answers.empty())
				game.click(answers[0].first, answers[0].second);
			return answers.empty();
		}), "") << "Marin's call";
		ASSERT_TRUE(game.answerUntil(0, "isFrozenOrLocked()", "false")) << "answered";
		ASSERT_TRUE(game.waitAnswer("isMissionActive('missionmarin1')", "true")) << "Marin's errand";
		EXPECT_EQ(game.ask("isMissionActive('missionlondon1')"), "true");
		game.shot("quay");

		// The map now shows the markers of two missions, and a box says so (its OK in the top
		// left corner); M goes back.
		ASSERT_TRUE(game.keyUntil("m", [&] { return game.showsGameScreen(); }, [&] {
			return !game.showsGameScreen() && game.ask("hasActiveTutorialDialogue()") == "true";
		})) << "the map and its box";
		ASSERT_TRUE(game.closeBox(248, 105, "englandmap")) << "the box closed";
		ASSERT_TRUE(game.keyUntil("m", [&] { return !game.showsGameScreen(); },
		                          [&] { return game.showsGameScreen(); }))
			<< "back to the game";

		// The guards keep Harlowe's door.
		ASSERT_TRUE(game.walkTo(-560, 180));
		ASSERT_TRUE(game.clickWorldUntil(-560, 60, "characterHasOpenBubble('cardguard1')", "true"))
			<< "turned away";
		EXPECT_EQ(game.level(), "england");
		game.shot("guards");

		// The harbour's own gangway leads back to the road in France.
		ASSERT_TRUE(game.walkTo(0, 290));
		ASSERT_TRUE(game.clickWorldUntil(0, 360, "getCharacterLevel(\"corvellin\")", "france"))
			<< "the gangway back";
		EXPECT_TRUE(game.heroShownAndFollowed());
	}

	// Back over the gangway to England, to Marin's errand: his plan, told in bubbles the
	// player clicks on; his crate broken open and the keg picked up; carried to the powder
	// store's wall, it blows the store up in a cut-scene that holds the world still, its Skip
	// button in the middle of the HUD's bottom row; then the store is a ruin, Harlowe's door
	// is free and Marin, paid, stands by Harlowe's boat in his best hat.
	void marinsErrand(Program& game)
	{
		// He stands by the gangway he came back over (a click beside it would be on it).
		ASSERT_TRUE(game.clickWorldUntil(-10760, 17520, "getCharacterLevel(\"corvellin\")", "england"))
			<< "the gangway";
		ASSERT_TRUE(game.walkTo(250, 240));
		ASSERT_TRUE(game.talkUntil("marin", -1, "getBoolean('demo_marin_asked')", "true", true))
			<< "Marin's plan";
		game.shot("marin");
		ASSERT_TRUE(game.clickWorldUntil(150, 230,
			"getClickObjectTileState(getClickObjectID('quay_crate2'))", "2")) << "his crate";
		ASSERT_TRUE(game.clickWorldUntil(150, 285, "numOfItemType('powderkeg')", "1")) << "the keg";
		game.shot("keg");

		// Up the lane to the store: the store as it stands, then the click on its wall.
		ASSERT_TRUE(game.walkTo(640, -20));
		auto store = [&] {
			double cx = 0, cy = 0;
			if (!game.askPoint("getCameraPos()", cx, cy))
				return std::vector<uint32_t>();
			// Its towers' feet and the kegs before its wall, or the rubble.
			return game.grab(int(400 + 530 - cx), std::max(0, int(300 - 300 - cy)), 220, 130);
		};
		std::vector<uint32_t> const standing = store();
		ASSERT_FALSE(standing.empty()) << "the store in view";
		int const francs = std::stoi(game.ask("getMoney()"));
		// The scene's Skip button in the middle of the bottom edge: the wood of its left end,
		// where otherwise grass shows (a busy machine may answer the console only once the scene is
		// over, so the picture is looked at first).
		auto skipShows = [&] {
			return game.countPixels(340, 555, 40, 36, [](int r, int g, int b) {
				return r > 150 && r > g + 30 && g > b;
			}) > 250;
		};
		// The button shows for a few seconds only, and a busy machine may take seconds to answer
		// a question: the picture is looked at again after each. The wall is clicked again as
		// other clicks in the world are, the hero settled and the world not held still.
		bool const skipSeen = PollFor([&] {
			if (skipShows())
				return true;
			bool const settled = game.heroSettled(true);
			if (skipShows())
				return true;
			if (settled && game.ask("isFrozenOrLocked()") == "false" && !skipShows())
				game.clickWorld(640, -150);
			return false;
		});
		if (!skipSeen)
			game.report("the cut-scene and its Skip button (the world held still, the errand "
			            "done: " + game.ask("isFrozenOrLocked(), isMissionComplete('missionmarin1')") +
			            ")");
		ASSERT_TRUE(skipSeen);
		game.shot("cutscene");
		ASSERT_TRUE(game.clickUntil(400, 573, "isFrozenOrLocked()", "false")) << "skipped";
		// Marin's thanks, with his pay; then he goes to dress for the voyage home.
		EXPECT_TRUE(game.waitAnswer("characterHasOpenBubble('marin')", "true")) << "his thanks";
		double mouthX = 0, mouthY = 0;
		ASSERT_TRUE(game.mouthOnScreen("marin", mouthX, mouthY));
		EXPECT_EQ(game.bubblesWhole("marinspay", mouthX, mouthY, 150, [] { return true; }), "")
			<< "his thanks, whole and off the HUD";
		EXPECT_GT(std::stoi(game.ask("getMoney()")), francs) << "Marin pays";
		ASSERT_TRUE(game.waitAnswer("isMissionComplete('missionmarin1')", "true"));
		EXPECT_FALSE(skipShows()) << "the Skip button gone";
		EXPECT_TRUE(game.heroShownAndFollowed());
		EXPECT_TRUE(PollFor([&] { return ShareDiffering(store(), standing) > 0.2; })) << "the ruin";
		EXPECT_EQ(game.level(), "england");
		double mx = 0, my = 0;
		ASSERT_TRUE(game.askPoint("getCharacterPos('marin')", mx, my));
		EXPECT_GT(std::hypot(mx - 360, my - 200), 40) << "standing by the boat";
		// The guards have left Harlowe's door and run to the ruin.
		EXPECT_TRUE(PollFor([&] {
			double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
			return game.askPoint("getCharacterPos('cardguard1')", x1, y1) &&
			       game.askPoint("getCharacterPos('cardguard2')", x2, y2) &&
			       std::hypot(x1 - 640, y1 + 110) < 120 && std::hypot(x2 - 640, y2 + 110) < 120;
		})) << "the guards at the ruin";
		game.shot("ruin");
	}

	// Harlowe's house, free now: its door keeps the hero in while Harlowe has his say (the
	// letter taken, his question answered, the pay, a meal by his fire).
	void harlowesHouse(Program& game)
	{
		ASSERT_TRUE(game.walkTo(-560, 180));
		ASSERT_TRUE(game.clickWorldUntil(-560, 60, "getCharacterLevel(\"corvellin\")", "harlowehouse"))
			<< "his door";
		EXPECT_TRUE(game.heroShownAndFollowed());
		int const francs = std::stoi(game.ask("getMoney()"));
		ASSERT_TRUE(game.talkUntil("harlowe", 0, "isMissionComplete('missionlondon1')", "true", true))
			<< "the letter delivered";
		EXPECT_EQ(game.ask("numOfItemType('letter'), isMissionActive('missiontarbes6')"), "0\ttrue");
		EXPECT_GT(std::stoi(game.ask("getMoney()")), francs) << "he pays";
		EXPECT_EQ(game.ask("getRatioHealth('corvellin') == 1"), "true") << "fed by his fire";
		game.shot("harlowe");
	}

	// A game saved in Harlowe's house starts on the quay before his door, the view on the
	// hero: the player quits there and plays on from the main menu of the next start.
	void backInHarlowesHouse(Program& game)
	{
		ASSERT_NO_FATAL_FAILURE(playFromTheMenu(game));
		EXPECT_EQ(game.level(), "england");
		double hx = 0, hy = 0;
		ASSERT_TRUE(game.askPoint("getCharacterPos('corvellin')", hx, hy));
		EXPECT_LT(std::hypot(hx + 560, hy - 150), 60) << "before his door";
		EXPECT_TRUE(game.heroShownAndFollowed());
		game.shot("loadedonthequay");
		ASSERT_TRUE(game.clickWorldUntil(-560, 60, "getCharacterLevel(\"corvellin\")", "harlowehouse"))
			<< "his door again";
	}

	// His chest throws out a fine flintlock; picked up, a box asks whether to be shown how to
	// fire it: its first button takes it in hand.
	void harlowesChest(Program& game)
	{
		ASSERT_TRUE(game.clickWorldUntil(180, -118,
			"getClickObjectTileState(getClickObjectID('harlowe_chest'))", "2")) << "the chest";
		ASSERT_TRUE(game.clickWorldUntil(150, -85, "numOfItemType('pistol_flintlock_2')", "1"))
			<< "the fine flintlock";
		ASSERT_TRUE(game.waitAnswer("hasActiveTutorialDialogue()", "true")) << "the box";
		int rgb[3];
		EXPECT_TRUE(PollFor([&] { return game.pixel(20, 20, rgb) && rgb[0] > 220 && rgb[1] > 205; }))
			<< "the box";
		game.shot("yesno");
		// Its first button, below the question, says yes.
		ASSERT_TRUE(game.clickUntil(75, 76, "isItemEquipped('pistol_flintlock_2')", "true")) << "Yes";
		// The next box points its red loop at the pistol's button, the last of the weapon
		// buttons in the bottom right corner: a click on it closes the box.
		ASSERT_TRUE(game.waitAnswer("hasActiveTutorialDialogue()", "true")) << "how to fire it";
		auto red = [](int r, int g, int b) { return r > 90 && g < 60 && b < 60 && r > 2 * g; };
		EXPECT_TRUE(PollFor([&] { return game.countPixels(600, 450, 200, 150, red) > 50; }))
			<< "the red loop";
		game.shot("showpistol");
		ASSERT_TRUE(game.clickUntil(773, 574, "hasActiveTutorialDialogue()", "false"))
			<< "the second box closed";
	}

	// Out on the quay the guards fall on the hero; beaten, Harlowe's boat takes him home to the
	// road by the inn, where Vastro welcomes him and the last title fades in and out.
	void homeToTarbes(Program& game)
	{
		ASSERT_TRUE(game.clickWorldUntil(0, 160, "getCharacterLevel(\"corvellin\")", "england"))
			<< "out of the house";
		// They come back from the ruin, into sight at the edge of the picture, and run up to him
		// before Harlowe's door.
		ASSERT_TRUE(PollFor([&] {
			double distance = 0, unused = 0;
			return game.askPoint("distanceBetweenCharacters('cardguard1', 'corvellin'), 0",
			                     distance, unused) &&
			       distance < 150;
		})) << "the guards attack";
		bool won = false;
		for (int round = 1; round <= 8 && !won; ++round) {
			SCOPED_TRACE("guards, fight " + std::to_string(round));
			Fought const fought = fight(game, {"cardguard1", "cardguard2"}, false);
			ASSERT_NE(fought, Fought::kUnfinished);
			won = fought == Fought::kWon;
			if (!won) {
				game.shot("guardsdied" + std::to_string(round));
				ASSERT_NO_FATAL_FAILURE(tryAgain(game));
			}
		}
		ASSERT_TRUE(won) << "the guards beaten";
		game.shot("guardsbeaten");
		if (game.ask("isCharacterAlive(\"corvellin\")") == "false") {
			ASSERT_NO_FATAL_FAILURE(tryAgain(game));
		}

		// The last title: pale letters across the top of the picture, then gone again.
		auto title = [&] {
			return game.countPixels(50, 85, 700, 50, [](int r, int g, int b) {
				return r > 225 && g > 205 && g < 240 && b > 130 && b < 175;
			});
		};
		// The title and Vastro's words last a few seconds from the moment the hero lands: a
		// busy machine answers the console slowly, so they are watched for from the first
		// answer that tells he has landed.
		bool titleSeen = false, vastroSeen = false;
		ASSERT_TRUE(game.walkTo(560, 280));
		ASSERT_TRUE(PollFor([&] {
			std::string const here = game.ask("getCharacterLevel('corvellin'), "
			                                  "characterHasOpenBubble('vastro'), isCharacterIdle('corvellin')");
			titleSeen = titleSeen || title() > 100;
			vastroSeen = vastroSeen || here.rfind("france\ttrue", 0) == 0;
			if (here.rfind("france", 0) == 0)
				return true;
			if (here.rfind("england\tfalse\ttrue", 0) == 0)
				game.clickWorld(560, 360);
			return false;
		})) << "Harlowe's boat";
		// Vastro speaks first and the title follows once his bubble has gone: he is watched
		// for before the title, which the same polls look for.
		EXPECT_TRUE(PollFor([&] {
			titleSeen = titleSeen || title() > 100;
			return vastroSeen = vastroSeen || game.ask("characterHasOpenBubble('vastro')") == "true";
		})) << "Vastro";
		EXPECT_TRUE(PollFor([&] { return titleSeen = titleSeen || title() > 100; })) << "the last title";
		game.shot("theend");
		EXPECT_TRUE(game.waitAnswer("isMissionComplete('missiontarbes6')", "true"));
		double x = 0, y = 0;
		ASSERT_TRUE(game.askPoint("getCharacterPos(\"corvellin\")", x, y));
		EXPECT_LT(std::hypot(x + 9560, y - 17380), 300) << "by the inn";
		EXPECT_TRUE(PollFor([&] { return title() < 30; })) << "the title gone";
		EXPECT_TRUE(game.heroShownAndFollowed());
	}

	// From the main menu, the achievements: the letter's award won, its share of the awards
	// shown under the title, its name under the pointer; OK returns to the menu.
	void achievements(Program& game)
	{
		ASSERT_TRUE(PollFor([&] {
			if (game.showsMenu())
				game.click(115, 491);
			return gametest::PollUntil(Clock::now() + std::chrono::seconds(5),
			                           [&] { return !game.showsMenu(); });
		})) << "the achievements";
		auto still = [&] {
			std::vector<uint32_t> before;
			return PollFor([&] {
				std::vector<uint32_t> now = game.grab(0, 0, kGameWidth, kGameHeight);
				bool const same = !now.empty() && now == before;
				before = std::move(now);
				return same;
			});
		};
		ASSERT_TRUE(still());
		// The share under the title, as its golden picture.
		std::vector<uint32_t> const share = game.grab(330, 98, 140, 22);
		int const w = int(std::lround(140 * game.scale));
		int const h = int(std::lround(22 * game.scale));
		ASSERT_EQ(share.size(), size_t(w) * size_t(h));
		std::vector<TColor32> pixels;
		for (uint32_t c : share)
			pixels.emplace_back(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(255));
		goldentest::ExpectMatchesGolden("playthrough_achievements_share.png", w, h, pixels, 2, 10);
		// The award, the fourth of the second row: its name under the pointer.
		std::vector<uint32_t> const award = game.grab(180, 180, 240, 140);
		Xdotool({"mousemove", std::to_string(game.screenX(279)), std::to_string(game.screenY(248))});
		EXPECT_TRUE(PollFor([&] { return ShareDiffering(game.grab(180, 180, 240, 140), award) > 0.08; }))
			<< "its name under the pointer";
		ASSERT_TRUE(still());
		game.shot("achievements");
		ASSERT_TRUE(PollFor([&] {
			if (game.showsMenu())
				return true;
			game.click(722, 523);
			return gametest::PollUntil(Clock::now() + std::chrono::seconds(5),
			                           [&] { return game.showsMenu(); });
		})) << "back to the menu";
	}

	// East along the road, the ferry to the meadow south-west of the square, where the horse
	// dealer's offer is taken ("I'll take it.") and the horse mounted by a click on it; the
	// boat at the pond takes the hero back to the start.
	void horse(Program& game)
	{
		ASSERT_TRUE(game.walkTo(-8440, 17470));
		ASSERT_TRUE(game.clickWorldUntil(-8440, 17560,
			"(function() local x, y = getCharacterPos('corvellin') return y < 5000 end)()", "true"))
			<< "the ferry";
		game.shot("ferry");
		EXPECT_TRUE(game.heroShownAndFollowed());
		int const francs = std::stoi(game.ask("getMoney()"));
		ASSERT_TRUE(game.talkUntil("horsedealer", 0, "hasOwnedHorse('corvellin')", "true")) << "bought";
		std::string const horse = game.ask("getCharacterOwnedHorseName('corvellin')");
		EXPECT_EQ(std::stoi(game.ask("getMoney() + getHorseBuyPrice('" + horse + "')")), francs);
		game.shot("horsebought");
		// A horse out of the view (the deal may end with the hero farther from it on a busy
		// machine; it comes to him meanwhile) is walked towards until it shows.
		ASSERT_TRUE(PollFor([&] {
			if (game.ask("characterIsDriving('corvellin')") == "true")
				return true;
			double x = 0, y = 0, cx = 0, cy = 0;
			if (game.heroSettled() && game.askPoint("getVehiclePos('" + horse + "')", x, y) &&
			    !game.clickWorld(x, y - 25) && game.askPoint("getCameraPos()", cx, cy))
				game.clickTowards(x, y, cx, cy);
			return false;
		}, std::chrono::minutes(5))) << "mounted";
		game.shot("mounted");
		EXPECT_TRUE(game.heroShownAndFollowed());
		ASSERT_TRUE(game.walkTo(2240, 3020));
		ASSERT_TRUE(game.clickWorldUntil(2240, 2960,
			"(function() local x, y = getCharacterPos('corvellin') return y > 10000 end)()", "true"))
			<< "the boat back";
		EXPECT_TRUE(game.heroShownAndFollowed());
		game.shot("backfromthemeadow");
	}
};

TEST_F(PlayThroughX11Test, TheWholeDemoFromItsFirstStartThenASecondStartAndADeath)
{
	// The first start: full screen on the whole screen, the logos, then the game.
	{
		std::unique_ptr<Program> game = start(1);
		ASSERT_TRUE(game->window) << game->log();
		Screen* screen = DefaultScreenOfDisplay(display);
		EXPECT_EQ(game->windowWidth, WidthOfScreen(screen)) << "full screen";
		EXPECT_EQ(game->windowHeight, HeightOfScreen(screen)) << "full screen";
		ASSERT_TRUE(PollFor([&] { return game->showsHealthBar(); })) << game->log();
		ASSERT_TRUE(game->enableConsole()) << game->log();
		ASSERT_EQ(game->level(), "france");
		EXPECT_TRUE(game->heroShownAndFollowed());

		// A walk: a click on the ground north of the hero takes him there, the view with him.
		double x = 0, y = 0;
		ASSERT_TRUE(game->askPoint("getCharacterPos(\"corvellin\")", x, y));
		game->shot("console");
		ASSERT_TRUE(game->walkTo(x + 30, y - 60));
		game->shot("walk");
		auto shotOnFail = [&](char const* name) { if (HasFailure()) game->shot(name); };
		EXPECT_TRUE(game->heroShownAndFollowed());
		shotOnFail("walked");

		// Margaux asks his business: a click on her, then on the first of her two answers
		// (the lines of her bubble above her), and her reply takes the question's place.
		ASSERT_TRUE(game->clickCharacterUntil("margaux", "characterHasOpenBubble(\"margaux\")", "true"));
		// The welcome box may still stand over her answers: a player reads it and waits.
		ASSERT_TRUE(game->waitAnswer("hasActiveTutorialDialogue()", "false"));
		double mx = 0, my = 0, cx = 0, cy = 0;
		ASSERT_TRUE(game->askPoint("getCharacterPos(\"margaux\")", mx, my));
		ASSERT_TRUE(game->askPoint("getCameraPos()", cx, cy));
		double const bubbleX = 400 + mx - cx, bubbleY = 300 + my - cy;
		// Her answers show once the bubble has faded in (a click before then is not taken).
		ASSERT_TRUE(PollFor([&] { return game->bubbleAnswers().size() >= 2; })) << "her question";
		std::vector<uint32_t> const question = game->grab(int(bubbleX) - 40, int(bubbleY) - 135, 200, 60);
		// A click on the first answer, again while her question still shows its answers (the
		// bubble may still be fading in, or moving to the side that fits).
		bool answered = false;
		EXPECT_TRUE(PollFor([&] {
			std::vector<std::pair<double, double>> const answers = game->bubbleAnswers();
			if (answers.empty())
				return answered && ShareDiffering(game->grab(int(bubbleX) - 40,
				                                             int(bubbleY) - 135, 200, 60),
				                                  question) > 0.1;
			answered = game->click(answers[0].first, answers[0].second);
			return false;
		})) << "her reply";
		shotOnFail("margaux");

		// Her reply stands over the inn's door until it goes (a few seconds) or is clicked.
		EXPECT_TRUE(game->waitAnswer("characterHasOpenBubble(\"margaux\")", "false"));

		// The inn: a click on its door takes him in; Gurdane waits there with the letter.
		ASSERT_TRUE(game->clickWorldUntil(-9440, 17060, "getCharacterLevel(\"corvellin\")", "tarbesinn"));
		shotOnFail("inn");
		EXPECT_TRUE(game->heroShownAndFollowed());
		ASSERT_TRUE(game->walkTo(-150, 0));
		ASSERT_TRUE(game->clickCharacterUntil("gurdane", "isMissionActive(\"missionlondon1\")", "true"));
		// He speaks as the hero comes near, and the letter follows his words, which a click
		// above his head closes (the click on him may have closed them as they opened).
		ASSERT_TRUE(PollFor([&] {
			std::string const state =
				game->ask("characterHasOpenBubble('gurdane'), numOfItemType('letter')");
			if (state == "false\t1")
				return true;
			if (state.rfind("true", 0) == 0 && game->askPoint("getCharacterPos('gurdane')", mx, my) &&
			    game->askPoint("getCameraPos()", cx, cy))
				game->click(400 + mx - cx + 20, 300 + my - cy - 95);
			return false;
		})) << "the letter";
		shotOnFail("gurdane");

		// Upstairs, the first time, the comic: its pages, then the game again.
		EXPECT_TRUE(game->waitAnswer("characterHasOpenBubble(\"corvellin\")", "false"));
		bool const walked = game->walkTo(50, 30);
		shotOnFail("towardsstairs");
		ASSERT_TRUE(walked) << game->ask("getCharacterPos(\"corvellin\")");
		ASSERT_TRUE(game->clickWorldUntil(250, 0, "isComicShowing()", "true"));
		EXPECT_EQ(game->level(), "tarbesinn_up");
		std::vector<uint32_t> page = game->grab(100, 100, 600, 400);
		EXPECT_FALSE(game->showsHealthBar()) << "the comic fills the screen";
		while (game->ask("isComicShowing()") == "true") {
			ASSERT_TRUE(game->click(714, 576)) << "Next";
			ASSERT_TRUE(PollFor([&] {
				return ShareDiffering(game->grab(100, 100, 600, 400), page) > 0.3;
			}));
			page = game->grab(100, 100, 600, 400);
		}
		EXPECT_TRUE(PollFor([&] { return game->showsHealthBar(); })) << "back in the game";
		shotOnFail("comicfail");

		// Down and out of the inn, west to the three brigands: a click on one starts the fight,
		// and the hero strikes whichever of them the player clicks, until none stands.
		ASSERT_TRUE(game->clickWorldUntil(-120, 0, "getCharacterLevel(\"corvellin\")", "tarbesinn"));
		ASSERT_TRUE(game->clickWorldUntil(0, 200, "getCharacterLevel(\"corvellin\")", "france"));
		ASSERT_TRUE(game->walkTo(-9650, 17250));
		// His second level, once he has bested a brigand and no enemy is near: the level-up
		// window over the paused game, with four stats (his pistol's ranged attack the
		// fourth); its tutorial boxes and its OK close it.
		bool levelUpSeen = false;
		auto levelUp = [&] {
			levelUpSeen = true;
			EXPECT_EQ(game->ask("getPlayerLevel()"), "2");
			int rgb[3];
			EXPECT_TRUE(PollFor([&] { return game->pixel(480, 379, rgb) && rgb[0] < 120; }))
				<< "the fourth stat's bar";
			game->shot("levelup");
			// Each box's OK closes it (the boxes lie in the top left corner); the window's own
			// OK, in its bottom right corner, shows once the boxes are done.
			int okClicks = 0;
			ASSERT_TRUE(PollFor([&] {
				if (!game->showsPause())
					return true;
				if (game->ask("hasActiveTutorialDialogue()") == "true") {
					game->click(248, 105);
				} else {
					game->shot("levelupok");
					game->click(485, 431);
					++okClicks;
				}
				return false;
			})) << "the window closes";
			EXPECT_GT(okClicks, 0);
			EXPECT_TRUE(game->heroShownAndFollowed());
		};
		bool won = false;
		// Try Again puts back the brigands not beaten when the game was last saved: after his
		// level-up he beats them all the same, as the road west goes past them.
		for (int round = 1; round <= 6 && !won; ++round) {
			SCOPED_TRACE("fight " + std::to_string(round));
			// His level-up may come between two brigands, when the one left stands off.
			Fought const fought = fight(*game, {"brigand1", "brigand2", "pistoleer"}, !levelUpSeen);
			ASSERT_NE(fought, Fought::kUnfinished);
			won = fought == Fought::kWon;
			if (won)
				break;
			if (fought == Fought::kPaused) {
				levelUp();
				continue;
			}
			// "You have died.": Try Again starts him again, the view on him.
			game->shot("died" + std::to_string(round));
			ASSERT_NO_FATAL_FAILURE(tryAgain(*game));
			// The level he earned before he fell comes up once no enemy has been near him for
			// two seconds: at once, on his way back or in the next fight, which watches for it.
			ASSERT_TRUE(game->walkTo(-9650, 17250, !levelUpSeen));
			if (!levelUpSeen && game->showsPause())
				levelUp();
		}
		game->shot("fight");
		ASSERT_TRUE(won) << "the brigands beaten";
		if (!levelUpSeen) {
			// A blow or a shot already on its way may still fell him after the last brigand:
			// then the level-up window waits for his Try Again.
			ASSERT_TRUE(PollFor([&] {
				return game->showsPause() || game->ask("isCharacterAlive(\"corvellin\")") == "false";
			}));
			if (!game->showsPause()) {
				game->shot("diedlast");
				ASSERT_NO_FATAL_FAILURE(tryAgain(*game));
			}
			ASSERT_TRUE(PollFor([&] { return game->showsPause(); }))
				<< "the level-up window: "
				<< game->ask("getCharacterLevel(\"corvellin\"), getPlayerLevel(), "
				             "isCharacterAlive(\"corvellin\"), getCameraPos()");
			levelUp();
		} else if (game->ask("isCharacterAlive(\"corvellin\")") == "false") {
			game->shot("diedlast");
			ASSERT_NO_FATAL_FAILURE(tryAgain(*game));
		}
		// A fall after the last brigand puts back, with Try Again, those not beaten at the last
		// save: he beats them again before he stops, as a player would, or the next start finds
		// them on his road west.
		for (int round = 1; round <= 4; ++round) {
			SCOPED_TRACE("fight again " + std::to_string(round));
			Fought const fought = fight(*game, {"brigand1", "brigand2", "pistoleer"}, false);
			ASSERT_NE(fought, Fought::kUnfinished);
			if (fought == Fought::kWon && game->ask("isCharacterAlive(\"corvellin\")") == "true")
				break;
			if (game->ask("isCharacterAlive(\"corvellin\")") == "true")
				continue;
			game->shot("diedagain" + std::to_string(round));
			ASSERT_NO_FATAL_FAILURE(tryAgain(*game));
			ASSERT_TRUE(game->walkTo(-9650, 17250, false));
		}
		ASSERT_EQ(game->ask("isCharacterAlive(\"corvellin\")"), "true");

		ASSERT_NO_FATAL_FAILURE(inventoryAndMaps(*game));
		// The player stops after the fight, and the next start's Play goes on with the hero
		// whole, as every saved game is loaded (it keeps no hit points): the road by the inn
		// and the English harbour, where the README's pictures are taken, show him so.
		quit(*game);
		game = start(2);
		ASSERT_TRUE(game->window) << game->log();
		ASSERT_TRUE(PollFor([&] { return game->showsMenu(); })) << "the main menu";
		ASSERT_NO_FATAL_FAILURE(playFromTheMenu(*game));
		EXPECT_EQ(game->level(), "france");
		EXPECT_TRUE(game->heroShownAndFollowed());
		ASSERT_NO_FATAL_FAILURE(shop(*game));
		ASSERT_NO_FATAL_FAILURE(horse(*game));
		ASSERT_NO_FATAL_FAILURE(england(*game));
		ASSERT_NO_FATAL_FAILURE(marinsErrand(*game));
		ASSERT_NO_FATAL_FAILURE(harlowesHouse(*game));
		quit(*game);

		game = start(3);
		ASSERT_TRUE(game->window) << game->log();
		ASSERT_TRUE(PollFor([&] { return game->showsMenu(); })) << "the main menu";
		ASSERT_NO_FATAL_FAILURE(backInHarlowesHouse(*game));
		ASSERT_NO_FATAL_FAILURE(harlowesChest(*game));
		ASSERT_NO_FATAL_FAILURE(homeToTarbes(*game));
		quit(*game);
	}

	// The last start: the logos, then the main menu, whose Play goes on with the saved game,
	// the view on the hero; through the inn's door and out again, the view following him.
	{
		std::unique_ptr<Program> game = start(4);
		ASSERT_TRUE(game->window) << game->log();
		ASSERT_TRUE(PollFor([&] { return game->showsMenu(); })) << "the main menu";
		game->shot("menu");

		ASSERT_NO_FATAL_FAILURE(achievements(*game));
		ASSERT_NO_FATAL_FAILURE(playFromTheMenu(*game));
		EXPECT_EQ(game->level(), "france");
		EXPECT_TRUE(game->heroShownAndFollowed());
		game->shot("secondstart");

		ASSERT_TRUE(game->walkTo(-9440, 17120));
		ASSERT_TRUE(game->clickWorldUntil(-9440, 17060, "getCharacterLevel(\"corvellin\")", "tarbesinn"));
		EXPECT_TRUE(game->heroShownAndFollowed());
		ASSERT_TRUE(game->clickWorldUntil(0, 200, "getCharacterLevel(\"corvellin\")", "france"));
		EXPECT_TRUE(game->heroShownAndFollowed());
		game->shot("secondstartout");

		// A blow too many (given through the console): "You have died.", and Try Again starts
		// him again in view, the view following him, and the inn's door takes him in.
		ASSERT_EQ(game->ask("forceTakeDamage(\"corvellin\", 100000) or true"), "true");
		ASSERT_NO_FATAL_FAILURE(tryAgain(*game));
		ASSERT_TRUE(game->walkTo(-9440, 17120));
		ASSERT_TRUE(game->clickWorldUntil(-9440, 17060, "getCharacterLevel(\"corvellin\")", "tarbesinn"));
		EXPECT_TRUE(game->heroShownAndFollowed());
		game->shot("afterdeath");

		quit(*game);
	}
}

} // namespace
