// The whole table of script functions after a session has started: every name of the
// checked-in list (scriptnames.txt) is a C function in the global table, registered in the
// list's order as the script manager logs it; the doubled "isCharacterFighting" ends bound to
// its second member; and a start-up file sees only the constructor's and the console's names.
#include "game/session/session_testutil.h"

#include "game/characters/charactermanager.h"
#include "game/story/scriptbindingtable.h"
#include "qmlib/script/script_testutil.h"
#include "toolkit/files/pathnames.h"

#include <lua.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ExpectedName {
	int phase;
	std::string name;
	bool developer;
};

std::vector<ExpectedName> readExpectedNames()
{
	std::ifstream in(std::string(QM_SOURCE_DIR) + "/tests/game/story/scriptnames.txt");
	std::vector<ExpectedName> names;
	int phase = 0;
	std::string line;
	while (std::getline(in, line)) {
		std::istringstream words(line);
		std::string first;
		if (!(words >> first) || first[0] == '#')
			continue;
		if (first == "group") {
			words >> phase;
			continue;
		}
		ExpectedName e{phase, first, false};
		for (std::string flag; words >> flag;)
			e.developer = e.developer || flag == "developer";
		names.push_back(e);
	}
	return names;
}

// What the start-up file below saw, written into the global "startupFunctions" (a set).
constexpr char const* kStartupSnapshot = R"lua(
startupFunctions = {}
for name, value in pairs(_G) do
	if type(value) == "function" then
		startupFunctions[name] = true
	end
end
)lua";

class ScriptBindingsTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		DemoSessionTest::SetUp();
		// The last start-up file takes its snapshot after the others have run.
		startupFiles.Add(
			std::string(OvGUI::Pathnames::instance()->getScripts().c_str()) + "tutorials.lua",
			kStartupSnapshot);
	}
	void TearDown() override
	{
		startupFiles.Clear();
		DemoSessionTest::TearDown();
	}

	TTestMemoryFiles startupFiles;
};

TEST_F(ScriptBindingsTest, TheCheckedInListIsTheBindingTable)
{
	std::vector<std::string> table;
	for (ScriptBindingTable::Group const& g : ScriptBindingTable::kGroups)
		for (char const* name : g.names)
			table.push_back(name);
	std::vector<std::string> listed;
	for (ExpectedName const& e : readExpectedNames())
		listed.push_back(e.name);
	EXPECT_EQ(listed.size(), 433u);
	EXPECT_EQ(listed, table);
}

TEST_F(ScriptBindingsTest, ASessionRegistersEveryNameInOrderAsCFunctions)
{
	game->init(kProfile, "");
	Frame();
	ScriptManager* scripts = ScriptManager::getInstanceIfAny();
	ASSERT_NE(scripts, nullptr);
	lua_State* L = scripts->getState();

	std::vector<ExpectedName> const expected = readExpectedNames();
	ASSERT_FALSE(expected.empty());
	bool const developer = GameWindow::developerToolsEnabled();
	std::vector<std::string> wanted;
	for (ExpectedName const& e : expected) {
		if (!e.developer || developer)
			wanted.push_back(e.name);
	}
	std::vector<std::string> logged;
	for (str const& name : scripts->getRegisteredNames())
		logged.push_back(name.c_str());

	EXPECT_EQ(logged, wanted) << "the registration order differs from scriptnames.txt";

	for (std::string const& name : wanted) {
		lua_getglobal(L, name.c_str());
		EXPECT_TRUE(lua_iscfunction(L, -1)) << name;
		lua_pop(L, 1);
	}

	// Registered twice; the second binding is the one scripts reach.
	EXPECT_EQ(std::count(logged.begin(), logged.end(), "isCharacterFighting"), 2);
	CharacterManager* characters = game->getCharacterManager();
	EXPECT_TRUE(scripts->isGlobalBoundTo("isCharacterFighting", characters,
		&CharacterManager::luaIsFighting));
	EXPECT_FALSE(scripts->isGlobalBoundTo("isCharacterFighting", characters,
		&CharacterManager::luaIsCharacterFighting));
}

TEST_F(ScriptBindingsTest, AStartupFileSeesOnlyTheConstructorsAndTheConsolesNames)
{
	game->init(kProfile, "");
	ScriptManager* scripts = ScriptManager::getInstanceIfAny();
	ASSERT_NE(scripts, nullptr);
	lua_State* L = scripts->getState();
	lua_getglobal(L, "startupFunctions");
	ASSERT_TRUE(lua_istable(L, -1)) << "the start-up snapshot ran";
	int checked = 0;
	for (ExpectedName const& e : readExpectedNames()) {
		lua_getfield(L, -1, e.name.c_str());
		bool const seen = lua_toboolean(L, -1);
		lua_pop(L, 1);
		EXPECT_EQ(seen, e.phase <= 2) << e.name;
		++checked;
	}
	lua_pop(L, 1);
	EXPECT_GT(checked, 78);
}

} // namespace
