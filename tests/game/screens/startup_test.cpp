// The start-up's settings and profiles on disk, and the logo screens on the fake clock:
// "options.xml" and "install.txt" give the install prefix (only a plain name of one to five
// characters is taken); a profile's rename and removal move and delete its files; the
// completion records import only files that are there; the logos fade in, stay and fade out
// and hand over to the main menu, or to the game on a first start, or at once on a click.
#include "qmlib/files/file_testutil.h"
#include "toolkit/core/manager_testutil.h"

#include "game/screens/logoscreens.h"
#include "game/levels/options.h"
#include "game/screens/profiles.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/core/transition.h"
#include "support/logexpect.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

namespace {

// The 5-digit hash of "orvanegamesinstall".
constexpr char kHash[] = "88780";

class SettingsTest : public filetest::TFileLayerTest {
protected:
	void TearDown() override
	{
		Profiles::deleteInstance();
		Options::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		filetest::TFileLayerTest::TearDown();
	}
	// A fresh settings object over what is on disk now.
	Options* reopen()
	{
		Options::deleteInstance();
		return Options::instance();
	}
};

TEST_F(SettingsTest, AFirstStartRunsFullScreenWithTheDefaultsAndWritesThemInOrder)
{
	Options* options = Options::instance();
	EXPECT_FALSE(options->getWindowed());
	EXPECT_EQ(options->getUseDepth(), 16);
	EXPECT_DOUBLE_EQ(options->getMusicVolume(), 0.65);
	EXPECT_DOUBLE_EQ(options->getSoundEffectVolume(), 0.65);
	EXPECT_TRUE(options->getFootprintGuideVisible());
	EXPECT_FALSE(options->isJoystickOn());
	EXPECT_STREQ(options->getInstallHash().c_str(), kHash);
	EXPECT_FALSE(options->hasMoreInstallFiles()) << "before the first reset";

	options->writeXML();
	std::string const xml = Disk("user/options.xml");
	size_t const at[] = {xml.find("<options"), xml.find("lih=\"88780\""), xml.find("<display"),
		xml.find("<control"), xml.find("<sound"), xml.find("<footprint")};
	for (size_t i = 0; i < std::size(at); ++i) {
		ASSERT_NE(at[i], std::string::npos) << i << "\n" << xml;
		if (i > 0) {
			EXPECT_LT(at[i - 1], at[i]) << i << "\n" << xml;
		}
	}
}

TEST_F(SettingsTest, StoredValuesComeBackAndTheScreenStays800By600)
{
	Put("user/options.xml",
		"<options lih=\"88780\"><display width=\"1024\" height=\"768\" depth=\"32\" "
		"windowed=\"true\"/><control sensitivity=\"0.25\" joystickon=\"true\"/>"
		"<sound musicvolume=\"0.125\" effectvolume=\"2.5\"/><footprint on=\"false\"/></options>");
	Options* options = nullptr;
	{
		TExpectLogErrors loud("options.xml: sound: effectvolume 2.5 is outside 0 to 1; 1 used", 1);
		options = Options::instance();
	}
	EXPECT_EQ(options->getWidth(), 800);
	EXPECT_EQ(options->getHeight(), 600);
	EXPECT_EQ(options->getUseDepth(), -1) << "windowed, whatever the depth";
	EXPECT_TRUE(options->isJoystickOn());
	EXPECT_DOUBLE_EQ(options->getMusicVolume(), 0.125);
	EXPECT_DOUBLE_EQ(options->getSoundEffectVolume(), 1.0) << "a volume is at most the full one";
	EXPECT_FALSE(options->getFootprintGuideVisible());

	options->setWindowed(false);
	options->writeXML();
	options = reopen();
	EXPECT_EQ(options->getUseDepth(), 32);
	EXPECT_DOUBLE_EQ(options->getMusicVolume(), 0.125);
	EXPECT_DOUBLE_EQ(options->getSoundEffectVolume(), 1.0) << "written back as used";
	EXPECT_NE(Disk("user/options.xml").find("1024"), std::string::npos) << "stored size kept";
}

// The volumes set what is heard and are held to 0 to 1; the stored size, depth and
// sensitivity steer nothing and go back to the file as they stood, without a word.
TEST_F(SettingsTest, OnlyTheVolumesAreHeldToARange)
{
	struct Case {
		char const* element;
		char const* attribute;
		char const* stored;
		char const* written;
		char const* told; // the log's error, nullptr for none
	} const cases[] = {
		{"display", "width", "100000", "100000", nullptr},
		{"display", "width", "12", "12", nullptr},
		{"display", "height", "-4", "-4", nullptr},
		{"display", "depth", "64", "64", nullptr},
		{"display", "depth", "1", "1", nullptr},
		{"control", "sensitivity", "7.5", "7.500000", nullptr},
		{"control", "sensitivity", "-1", "-1.000000", nullptr},
		{"sound", "musicvolume", "3", "1.000000", "musicvolume 3 is outside 0 to 1; 1 used"},
		{"sound", "effectvolume", "-0.5", "0.000000", "effectvolume -0.5 is outside 0 to 1; 0 used"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.attribute) + "=" + c.stored);
		Put("user/options.xml", std::string("<options><") + c.element + " " + c.attribute +
				"=\"" + c.stored + "\"/></options>");
		{
			TExpectLogErrors told(c.told ? c.told : "", c.told ? 1 : 0);
			reopen()->writeXML();
		}
		std::string const written = std::string(c.attribute) + "=\"" + c.written + "\"";
		EXPECT_NE(Disk("user/options.xml").find(written), std::string::npos)
			<< Disk("user/options.xml");
	}
}

TEST_F(SettingsTest, TheInstallPrefixComesFromInstallTxtOnlyWhenItIsAPlainShortName)
{
	struct Case {
		char const* what;
		char const* installTxt; // nullptr: no file
		size_t installTxtSize;
		char const* lih; // nullptr: no "options.xml"
		char const* prefix;
	};
	Case const cases[] = {
		{"no file", nullptr, 0, nullptr, kHash},
		{"five characters", "ab_-9", 5, nullptr, "ab_-9"},
		{"five with a line end", "abcde\n", 6, nullptr, kHash},
		{"too short", "abc", 3, nullptr, kHash},
		{"a slash among five", "ab/de", 5, nullptr, kHash},
		{"dots among five", "a..bc", 5, nullptr, kHash},
		{"bytes above 127 are dropped", "ab\xc3\xa9" "cde", 7, nullptr, "abcde"},
		{"a zero byte ends the text", "abc\0de", 6, nullptr, kHash},
		{"empty: the stored prefix", "", 0, "xy_1-", "xy_1-"},
		{"empty with a stored path", "", 0, "../..", kHash},
		{"empty with nothing stored", "", 0, nullptr, kHash},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		std::filesystem::remove(mRoot / "user/install.txt");
		std::filesystem::remove(mRoot / "user/options.xml");
		if (c.installTxt)
			Put("user/install.txt", std::string(c.installTxt, c.installTxtSize));
		if (c.lih)
			Put("user/options.xml", std::string("<options lih=\"") + c.lih + "\"/>");
		Options* options = reopen();
		EXPECT_STREQ(options->getInstallHash().c_str(), c.prefix);
		// The prefix in use is the one stored.
		options->writeXML();
		EXPECT_NE(Disk("user/options.xml").find(std::string("lih=\"") + c.prefix + "\""),
			std::string::npos);
	}
}

TEST_F(SettingsTest, TheScriptFunctionsReadAndSetTheMusicVolume)
{
	Options* options = Options::instance();
	lua_State* L = luaL_newstate();
	struct Case {
		char const* what;
		std::function<void()> push;
		double volume;
	};
	Case const cases[] = {
		{"a number", [L] { lua_pushnumber(L, 0.3); }, 0.3},
		{"a string that is no number", [L] { lua_pushstring(L, "loud"); }, 0.0},
		{"nothing", [] {}, 0.0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		lua_settop(L, 0);
		c.push();
		EXPECT_EQ(options->luaSetMusicVolume(L), 0);
		lua_settop(L, 0);
		ASSERT_EQ(options->luaGetMusicVolume(L), 1);
		EXPECT_DOUBLE_EQ(lua_tonumber(L, -1), c.volume);
	}
	lua_settop(L, 0);
	ASSERT_EQ(options->luaGetExploreTutOn(L), 1);
	EXPECT_TRUE(lua_toboolean(L, -1));
	ASSERT_EQ(options->luaGetWidth(L), 1);
	EXPECT_EQ(lua_tointeger(L, -1), 800);
	lua_close(L);
}

// ---- profiles on disk ----

class ProfileFilesTest : public SettingsTest {
protected:
	// The four files of a name, each holding its own name as text.
	void putFiles(char const* name, char const* content)
	{
		for (char const* ending : kEndings)
			Put(file(name, ending), std::string(content) + ending);
	}
	std::string file(char const* name, char const* ending) const
	{
		return std::string("user/") + kHash + Profiles::hashProfileName(name).c_str() + ending;
	}
	static constexpr char const* kEndings[] = {"pr.xml", "pr.bin", "pe.xml", "pe.bin"};
};

TEST_F(ProfileFilesTest, ARenameMovesTheFilesThatWereNotWrittenAnewAndDropsTheOthers)
{
	Put(std::string("user/") + kHash + "p123.xml",
		"<profiles active=\"Anne\"><profile name=\"Anne\"/><profile name=\"Carl\"/></profiles>");
	putFiles("Anne", "anne");
	// One file is there under the new name already, as a session that saved it leaves it.
	Put(file("Bea", "pe.xml"), "bea");
	Profiles* profiles = Profiles::instance();
	profiles->changeProfileName("Anne", "Bea");

	EXPECT_STREQ(profiles->getActiveProfile().c_str(), "Bea");
	EXPECT_FALSE(profiles->profileExists("Anne"));
	EXPECT_TRUE(profiles->profileExists("Bea"));
	for (char const* ending : kEndings) {
		SCOPED_TRACE(ending);
		EXPECT_FALSE(OnDisk(file("Anne", ending)));
		std::string const expected =
			std::string(ending) == "pe.xml" ? "bea" : std::string("anne") + ending;
		EXPECT_EQ(Disk(file("Bea", ending)), expected);
	}
	// The list is written at once.
	std::string const list = Disk(std::string("user/") + kHash + "p123.xml");
	EXPECT_NE(list.find("\"Bea\""), std::string::npos) << list;
	EXPECT_EQ(list.find("\"Anne\""), std::string::npos) << list;

	// To its own name: nothing at all.
	profiles->changeProfileName("Bea", "Bea");
	EXPECT_EQ(Disk(file("Bea", "pr.xml")), "annepr.xml");
}

TEST_F(ProfileFilesTest, RemovingAProfileDeletesItsFourFilesAndLeavesNoneActive)
{
	Put(std::string("user/") + kHash + "p123.xml",
		"<profiles active=\"Anne\"><profile name=\"Anne\"/><profile name=\"Carl\"/></profiles>");
	putFiles("Anne", "anne");
	putFiles("Carl", "carl");
	Profiles* profiles = Profiles::instance();
	profiles->removeProfile("Anne");
	EXPECT_FALSE(profiles->hasActiveProfile());
	EXPECT_FALSE(profiles->profileExists("Anne"));
	for (char const* ending : kEndings) {
		EXPECT_FALSE(OnDisk(file("Anne", ending))) << ending;
		EXPECT_TRUE(OnDisk(file("Carl", ending))) << ending;
	}
	EXPECT_EQ(Disk(std::string("user/") + kHash + "p123.xml").find("\"Anne\""), std::string::npos);
}

TEST_F(ProfileFilesTest, AnImportCopiesOnlyFilesThatExistFromAPlainFileName)
{
	// Anne's record names two of her four files; Bob's names a path; Cleo's is this
	// installation's own.
	Put("user/completed.xml",
		"<completedgame>"
		"<profile name=\"Anne\" filename=\"111118933031\"/>"
		"<profile name=\"Bob\" filename=\"../x/1234567\"/>"
		"<profile name=\"Cleo\" filename=\"" + std::string(kHash) +
			Profiles::hashProfileName("Cleo").c_str() + "\"/>"
		"</completedgame>");
	Put("user/111118933031pr.xml", "<progress/>");
	Put("user/111118933031pe.bin", "stats");
	Put(file("Cleo", "pr.xml"), "cleo");
	Put("x/1234567pr.xml", "outside");
	Profiles* profiles = Profiles::instance();

	EXPECT_EQ(Disk(file("Anne", "pr.xml")), "<progress/>");
	EXPECT_EQ(Disk(file("Anne", "pe.bin")), "stats");
	EXPECT_FALSE(OnDisk(file("Anne", "pe.xml"))) << "no empty copy of a missing file";
	EXPECT_FALSE(OnDisk(file("Anne", "pr.bin")));
	EXPECT_FALSE(OnDisk(file("Bob", "pr.xml"))) << "nothing read through a path";
	EXPECT_EQ(Disk(file("Cleo", "pr.xml")), "cleo") << "its own file, left intact";
	for (char const* name : {"Anne", "Bob", "Cleo"})
		EXPECT_TRUE(profiles->profileExists(name)) << name;
}

// ---- the logo screens ----

// The logo screens over stand-in targets, on the fake clock without pictures: each logo
// then runs its clock from a test picture the test gives it.
class LogoScreensTest : public tktest::ToolkitTest {
protected:
	void SetUp() override
	{
		ToolkitTest::SetUp();
		MakeManager();
		logos = Add(std::make_unique<LogoScreens>());
		for (char const* name : {"mainmenu", "gamewindow"}) {
			auto target = std::make_unique<OvGUI::Window>();
			target->setName(name);
			target->setVisible(false);
			targets.push_back(Add(std::move(target)));
		}
		logos->setVisible(false);
	}
	void TearDown() override
	{
		ToolkitTest::TearDown();
		Profiles::deleteInstance();
		Options::deleteInstance();
	}

	// As the start-up shows it.
	void show()
	{
		auto* t = new OvGUI::Transition();
		t->setType(1);
		t->setTotalTime(0);
		logos->setTransition(t);
	}
	void run(double seconds)
	{
		for (int i = 0; i < int(seconds / 0.016 + 0.5); ++i)
			Frame(16);
	}
	bool handedOver()
	{
		OvGUI::Transition* t = logos->getTransition();
		return t && t->getType() == 2;
	}

	LogoScreens* logos = nullptr;
	std::vector<OvGUI::Window*> targets;
	// No preferences folder here: the profiles' start writes nothing.
	TExpectLogErrors noPreferences{"cannot be opened for writing", TExpectLogErrors::kAnyNumber};
};

TEST_F(LogoScreensTest, ALogoFadesInStaysAndFadesOutOnItsClock)
{
	LogoScreen logo;
	logo.setFadeInTime(0.5);
	logo.setShowTime(3.0);
	logo.setFadeOutTime(0.5);
	EXPECT_TRUE(logo.isDone()) << "no picture: skipped at once";
	struct Point {
		double at;
		double alpha;
	};
	Point const points[] = {{0.25, 0.5}, {0.5, 1}, {2, 1}, {3.75, 0.5}, {4.0, 0}, {5, 0}};
	logo.start();
	double now = 0;
	for (Point const& p : points) {
		while (now + 1e-9 < p.at) {
			Frame(10);
			logo.update();
			now += 0.01;
		}
		EXPECT_NEAR(logo.getAlpha(), p.alpha, 0.021) << p.at;
	}
}

TEST_F(LogoScreensTest, WithoutPicturesTheHandOverComesInTheFirstFramesToTheMainMenu)
{
	Profiles::instance()->setFirstTimePlayingGame(false);
	show();
	run(0.2);
	EXPECT_FALSE(logos->isVisible());
	EXPECT_TRUE(targets[0]->isVisible()) << "main menu";
	EXPECT_FALSE(targets[1]->isVisible());
	EXPECT_TRUE(targets[0]->isAlwaysActive());
}

TEST_F(LogoScreensTest, OnAFirstStartTheGameWindowFollows)
{
	Profiles::instance()->setFirstTimePlayingGame(true);
	show();
	run(0.2);
	EXPECT_FALSE(targets[0]->isVisible());
	EXPECT_TRUE(targets[1]->isVisible()) << "game window";
}

TEST_F(LogoScreensTest, AReleaseDuringTheShowTransitionActsOnceItHasEnded)
{
	Profiles::instance()->setFirstTimePlayingGame(false);
	show();
	logos->setMouseReleased();
	EXPECT_NE(logos->getTransition(), nullptr);
	EXPECT_FALSE(handedOver()) << "the show transition runs first";
	run(0.1);
	EXPECT_TRUE(handedOver() || targets[0]->isVisible());
}

} // namespace
