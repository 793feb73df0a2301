// The experience and persistent-stats records of the statistics file: each written against
// a hand-made golden, read back and written again byte for byte, and read from damaged
// records; the experience rules that the records feed.
#include "characters_testutil.h"

#include "game/characters/persistentstats.h"
#include "base/debug.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"
#include "support/logexpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using chartest::CharactersTest;

class RecordsTest : public CharactersTest {
protected:
	// The file a session writes: the root with one record element filled by write.
	std::string save(char const* record, std::function<void(OvGUI::XmlElement&)> const& write)
	{
		OvGUI::XmlDocument doc(false);
		OvGUI::XmlElement root("persistentstats");
		OvGUI::XmlElement child(record);
		write(child);
		root.insertEndChild(child);
		doc.setRoot(root);
		EXPECT_TRUE(doc.saveFile("user:stats.xml"));
		return Disk("user/stats.xml");
	}
	// Reads the first record element of that name from the given text.
	void load(std::string const& text, char const* record,
		std::function<void(OvGUI::XmlElement&)> const& read)
	{
		file("stats.xml", text);
		OvGUI::XmlDocument doc("stats.xml", false);
		ASSERT_TRUE(doc.isLoadOkay());
		OvGUI::XmlElement root = doc.getRoot();
		OvGUI::XmlElement child = root.iterateChildren(record);
		ASSERT_TRUE(child.isValid());
		read(child);
	}
};

// The framework's writer puts each attribute on a line of its own and doubles as "%f".
std::string const kExperienceGolden = R"(<persistentstats>
    <experience
        experiencepoints="60.500000"
        playerlevel="3">
        <savplaycom
            key=""
            value="2">
        </savplaycom>
        <savplaycom
            key="act2"
            value="14">
        </savplaycom>
    </experience>
</persistentstats>
)";

TEST_F(RecordsTest, ExperienceRecordMatchesItsGoldenAndRoundTrips)
{
	// A record with every field, a snapshot without value and one without key.
	load("<persistentstats><experience experiencepoints=\"60.5\" playerlevel=\"3\">"
	     "<savplaycom key=\"act2\" value=\"14\"/><savplaycom/></experience></persistentstats>",
		"experience", [](OvGUI::XmlElement& e) { ExperienceSystem::instance()->readXML(e); });
	ExperienceSystem* xp = ExperienceSystem::instance();
	EXPECT_DOUBLE_EQ(xp->getPlayerExperience(), 60.5);
	EXPECT_EQ(xp->getPlayerLevel(), 3);
	EXPECT_EQ(xp->getSavedHighestPlayerCombatLevel("act2"), 14);
	EXPECT_EQ(xp->getSavedHighestPlayerCombatLevel(""), 2);

	std::string written =
		save("experience", [](OvGUI::XmlElement& e) { ExperienceSystem::instance()->writeXML(e); });
	EXPECT_EQ(written, kExperienceGolden);

	ExperienceSystem::deleteInstance();
	load(written, "experience",
		[](OvGUI::XmlElement& e) { ExperienceSystem::instance()->readXML(e); });
	EXPECT_EQ(save("experience",
				  [](OvGUI::XmlElement& e) { ExperienceSystem::instance()->writeXML(e); }),
		kExperienceGolden);
}

TEST_F(RecordsTest, ReadingExperienceStartsFromTheResetsAndKeepsSnapshots)
{
	ExperienceSystem* xp = ExperienceSystem::instance();
	xp->addExperience(500.0);
	xp->messageNewPlayerCombatLevel(9);
	EXPECT_EQ(xp->getSavedHighestPlayerCombatLevel("early"), 9);
	load("<p><experience/></p>", "experience", [xp](OvGUI::XmlElement& e) { xp->readXML(e); });
	EXPECT_DOUBLE_EQ(xp->getPlayerExperience(), 0.0);
	EXPECT_EQ(xp->getPlayerLevel(), 1);
	EXPECT_EQ(xp->getHighestPlayerCombatLevel(), 0);
	EXPECT_EQ(xp->getSavedHighestPlayerCombatLevel("early"), 9);
}

TEST_F(RecordsTest, ADamagedPlayerLevelIsBroughtIntoRange)
{
	struct Case {
		char const* level;
		int expected;
	};
	for (Case c : {Case{"0", 1}, Case{"-7", 1}, Case{"100", 100}, Case{"2147483647", 100},
		     Case{"many", 1}}) {
		SCOPED_TRACE(c.level);
		ExperienceSystem::deleteInstance();
		// A level that is no number is also a fault of the file, told in its line.
		TExpectLogErrors noNumber("playerlevel \"many\" is not a number", c.level == std::string("many"));
		load(std::string("<p><experience playerlevel=\"") + c.level + "\"/></p>", "experience",
			[](OvGUI::XmlElement& e) { ExperienceSystem::instance()->readXML(e); });
		EXPECT_EQ(ExperienceSystem::instance()->getPlayerLevel(), c.expected);
		// The level's stats and threshold stay sane.
		EXPECT_GE(ExperienceSystem::instance()->getBaseHonourAtLevel(c.expected), 1);
	}
}

TEST_F(RecordsTest, DamagedExperienceIsRefusedWithOneLineNamingTheFile)
{
	struct Case {
		char const* points;
		char const* level;
		bool refused;
		int levelAfter;
		int levelAfterCheck; // after one level check
	};
	// Only what play cannot give is refused: points that are no finite number, or negative.
	// Level 100 needs about 3.97 x 10^18 points, level 99 about 2.7 x 10^18; a hero at
	// level 100 goes on earning points beyond that.
	Case const cases[] = {
		{"inf", "4", true, 4, 4},
		{"-inf", "4", true, 4, 4},
		{"nan", "4", true, 4, 4},
		{"-5", "4", true, 4, 4},
		{"1e19", "100", false, 100, 100},
		{"1e300", "100", false, 100, 100},
		{"1e19", "4", false, 4, 5},
		{"3e18", "99", false, 99, 99},
		{"60", "2", false, 2, 3},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.points);
		ExperienceSystem::deleteInstance();
		std::vector<std::string> lines;
		SetDbgSink([&lines](EDbgLevel, char const* line) { lines.push_back(line); });
		// Points that are no number at all ("inf", "nan") read as 0: the file's own line tells
		// them.
		TExpectLogErrors noNumber("is not a number; 0 used", !std::isfinite(std::strtod(c.points, nullptr)));
		load(std::string("<p><experience experiencepoints=\"") + c.points + "\" playerlevel=\"" +
				c.level + "\"/></p>",
			"experience",
			[](OvGUI::XmlElement& e) { ExperienceSystem::instance()->readXML(e, "stats.xml"); });
		SetDbgSink(nullptr);
		ExperienceSystem* xp = ExperienceSystem::instance();
		EXPECT_EQ(xp->getPlayerLevel(), c.levelAfter);
		if (c.refused) {
			ASSERT_EQ(lines.size(), 1u);
			EXPECT_NE(lines[0].find("stats.xml"), std::string::npos) << lines[0];
			EXPECT_EQ(xp->getPlayerExperience(), 0.0);
		} else {
			EXPECT_TRUE(lines.empty());
			EXPECT_EQ(xp->getPlayerExperience(), std::stod(c.points));
		}
		// The next check brings refused points to the level's threshold, and never raises
		// the level on them.
		xp->updatePlayerLevel();
		EXPECT_EQ(xp->getPlayerLevel(), c.levelAfterCheck);
		EXPECT_GE(xp->getPlayerExperience(), xp->getExperiencePointsNeededForLevel(c.levelAfter));
	}
}

// A hero at the last level who earns more, saves and starts again keeps every point.
TEST_F(RecordsTest, PointsEarnedAtTheLastLevelComeBackAtTheNextStart)
{
	ExperienceSystem* xp = ExperienceSystem::instance();
	load("<p><experience experiencepoints=\"3.9703e18\" playerlevel=\"100\"/></p>", "experience",
		[xp](OvGUI::XmlElement& e) { xp->readXML(e); });
	xp->addExperience(1000.0);
	double const earned = xp->getPlayerExperience();
	ASSERT_GT(earned, xp->getExperiencePointsNeededForLevel(100));
	std::string const written =
		save("experience", [xp](OvGUI::XmlElement& e) { xp->writeXML(e); });

	ExperienceSystem::deleteInstance();
	std::vector<std::string> lines;
	SetDbgSink([&lines](EDbgLevel, char const* line) { lines.push_back(line); });
	load(written, "experience",
		[](OvGUI::XmlElement& e) { ExperienceSystem::instance()->readXML(e, "stats.xml"); });
	SetDbgSink(nullptr);
	EXPECT_TRUE(lines.empty()) << lines.front();
	EXPECT_EQ(ExperienceSystem::instance()->getPlayerLevel(), 100);
	EXPECT_EQ(ExperienceSystem::instance()->getPlayerExperience(), earned);
}

TEST_F(RecordsTest, TheLastLevelOfTheTableIsNeverLeft)
{
	// However many points the player has at level 100, no level-up follows.
	ExperienceSystem* xp = ExperienceSystem::instance();
	load("<p><experience experiencepoints=\"3.9e18\" playerlevel=\"99\"/></p>", "experience",
		[xp](OvGUI::XmlElement& e) { xp->readXML(e); });
	xp->addExperience(1e18);
	ASSERT_TRUE(xp->playerLevelUpdateNeeded());
	xp->updatePlayerLevel();
	ASSERT_EQ(xp->getPlayerLevel(), 100);
	for (double more : {0.0, 1e30, 1e308, 1e308}) {
		xp->addExperience(more);
		EXPECT_FALSE(xp->playerLevelUpdateNeeded()) << more;
		xp->updatePlayerLevel();
		EXPECT_EQ(xp->getPlayerLevel(), 100) << more;
	}
}

std::string const kStatsGolden = R"(<persistentstats>
    <persistentstats>
        <record
            name=""
            melee="0"
            defence="0"
            honour="0"
            ranged="0">
        </record>
        <record
            name="guard"
            melee="7"
            defence="6"
            honour="6"
            ranged="7">
        </record>
        <record
            name="vastro"
            melee="9"
            defence="-1"
            honour="3"
            ranged="12">
        </record>
    </persistentstats>
</persistentstats>
)";

TEST_F(RecordsTest, PersistentStatsMatchTheirGoldenAndRoundTrip)
{
	PersistentStats stats;
	// Written out of order; a name read twice keeps the later record; a record without
	// attributes reads as "" and zeros; other children are no records.
	load("<persistentstats><persistentstats>"
	     "<record name=\"vastro\" melee=\"1\"/>"
	     "<record name=\"guard\" melee=\"7\" defence=\"6\" honour=\"6\" ranged=\"7\"/>"
	     "<note name=\"x\" melee=\"5\"/><record/>"
	     "<record name=\"vastro\" melee=\"9\" defence=\"-1\" honour=\"3\" ranged=\"12\"/>"
	     "</persistentstats></persistentstats>",
		"persistentstats", [&stats](OvGUI::XmlElement& e) { stats.readXML(e); });
	EXPECT_EQ(stats.getRecords().size(), 3u);
	EXPECT_FALSE(stats.exists("x"));

	std::string written =
		save("persistentstats", [&stats](OvGUI::XmlElement& e) { stats.writeXML(e); });
	EXPECT_EQ(written, kStatsGolden);

	PersistentStats again;
	load(written, "persistentstats", [&again](OvGUI::XmlElement& e) { again.readXML(e); });
	EXPECT_EQ(save("persistentstats", [&again](OvGUI::XmlElement& e) { again.writeXML(e); }),
		kStatsGolden);
}

TEST_F(RecordsTest, PersistentStatsSaveAndLoadACharactersCurrentStats)
{
	PersistentStats stats;
	CharacterElement guard(nullptr);
	guard.setName("guard");
	guard.setMeleeAttack(11);
	guard.setDefence(3);
	stats.saveStats(&guard);
	ASSERT_TRUE(stats.exists(&guard));

	CharacterElement later(nullptr);
	later.setName("guard");
	stats.loadStats(&later);
	EXPECT_EQ(later.getMeleeAttack(), 11);
	EXPECT_EQ(later.getDefence(), 3);
	EXPECT_EQ(later.getHonour(), CharacterElement::kDefaultHonour);
	CharacterElement stranger(nullptr);
	stats.loadStats(&stranger);
	EXPECT_EQ(stranger.getMeleeAttack(), CharacterElement::kDefaultMeleeAttack);
}

TEST_F(RecordsTest, ExperienceTableAndLevelUps)
{
	ExperienceSystem* xp = ExperienceSystem::instance();
	struct Need {
		int level;
		double points;
	};
	for (Need n : {Need{0, 1.0}, Need{1, 0.0}, Need{2, 23.85}, Need{3, 59.54}, Need{4, 112.94},
		     Need{5, 192.79}, Need{10, 1747.70}, Need{20, 97241.34}, Need{101, 1.0}})
		EXPECT_NEAR(xp->getExperiencePointsNeededForLevel(n.level), n.points, 0.01) << n.level;
	// Level 30 about 5.13 million, level 100 about 3.97 x 10^18: out of reach in play.
	EXPECT_NEAR(xp->getExperiencePointsNeededForLevel(30) / 5.1286e6, 1.0, 1e-4);
	EXPECT_NEAR(xp->getExperiencePointsNeededForLevel(100) / 3.9703e18, 1.0, 1e-4);

	// Level 2 with 60 points is due for level 3; at level 3 with 10 points the experience is
	// first raised to level 3's threshold.
	load("<p><experience experiencepoints=\"60\" playerlevel=\"2\"/></p>", "experience",
		[xp](OvGUI::XmlElement& e) { xp->readXML(e); });
	EXPECT_TRUE(xp->playerLevelUpdateNeeded());
	xp->updatePlayerLevel();
	EXPECT_EQ(xp->getPlayerLevel(), 3);
	xp->updatePlayerLevel();
	EXPECT_EQ(xp->getPlayerLevel(), 3);
	load("<p><experience experiencepoints=\"10\" playerlevel=\"3\"/></p>", "experience",
		[xp](OvGUI::XmlElement& e) { xp->readXML(e); });
	EXPECT_FALSE(xp->playerLevelUpdateNeeded());
	EXPECT_NEAR(xp->getPlayerExperience(), 59.54, 0.01);

	// The player's base stats at level 3.
	CharacterElement hero(nullptr);
	xp->setPlayerBaseStats(&hero);
	EXPECT_EQ(hero.getBaseMeleeAttack(), 7);
	EXPECT_EQ(hero.getBaseDefence(), 7);
	EXPECT_EQ(hero.getBaseHonour(), 3);
	EXPECT_EQ(hero.getBaseRangedAttack(), 7);

	// A kill of melee 6 and defence 4 is worth 1.1^10.
	CharacterElement enemy(nullptr);
	enemy.setMeleeAttack(6);
	enemy.setDefence(4);
	double before = xp->getPlayerExperience();
	xp->addExperience(&enemy);
	EXPECT_NEAR(xp->getPlayerExperience() - before, 2.5937, 0.0001);

	// A snapshot keeps its first value.
	EXPECT_EQ(xp->getSavedHighestPlayerCombatLevel("k"), 0);
	xp->messageNewPlayerCombatLevel(8);
	EXPECT_EQ(xp->getSavedHighestPlayerCombatLevel("k"), 0);
	EXPECT_EQ(xp->getHighestPlayerCombatLevel(), 8);
}

} // namespace
