// The platform facade and its platform data: what start-up reads and creates, in which
// order, and what tear-down releases, over temporary resources and XDG folders.
#include "app/platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/assetmanager.h"
#include "base/config.h"
#include "files/file.h"
#include "online/gamestate.h"
#include "online/gamestatehandler.h"
#include "text/minivecdraw.h"
#include "xml/stringtable.h"
#include "base/task.h"
#include "window/windowmanager.h"
#include "script/windowscript.h"
#include "base/debug.h"
#include "platform/platformdata.h"
#include "platform/platformsteps.h"
#include "platform/systemcursor.h"
#include "qmlib/platform/tempfolders.h"
#include "support/logexpect.h"

namespace {

namespace fs = std::filesystem;

// The label and text go in as they are, without escaping, so a caller must not pass markup
// characters such as < or &.
std::string Row(std::string const& label, std::string const& text)
{
	return "<Row><Cell><Data ss:Type=\"String\">" + label + "</Data></Cell><Cell><Data ss:Type=\"String\">" +
	       text + "</Data></Cell></Row>\n";
}

std::string Sheet(std::string const& rows)
{
	return "<Workbook><Worksheet><Table>" + rows + "</Table></Worksheet></Workbook>";
}

// Reads by resource name through TFile, so the result shows which file or built-in image the
// lookup settles on. A name that can't be opened gives "<fail>", which keeps it apart from an
// empty file.
std::string Slurp(char const* name)
{
	TFile file;
	if (!file.Open(name, kFileReadBinary))
		return "<fail>";
	std::string out(size_t(file.Size()), '\0');
	// Cuts the string to what was really read, so a short read doesn't leave zero bytes at the
	// end.
	out.resize(file.Read(out.data(), out.size()));
	return out;
}

// Keeps the low twelve mode bits only, without the file type. A path that can't be examined gives
// all ones, which no masked mode can equal, so a missing file fails the comparison too.
uint32_t Mode(fs::path const& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 ? uint32_t(info.st_mode & 07777) : 0xFFFFFFFFu;
}

class PlatformTest : public ::testing::Test {
protected:
	// The configuration map is static and would carry values over from an earlier test. Sink and
	// observer go in before any platform exists, so the steps of its constructor are recorded as
	// well.
	void SetUp() override
	{
		TConfig::mConfigMap.clear();
		SetDbgSink([this](char const* line) { mLog.push_back(line); });
		SetPlatformStepObserver([this](char const* step) { mSteps.push_back(step); });
	}

	// The platform goes first, while log and step list still receive its last lines. Both
	// callbacks hold this fixture's address and must be gone before it is. The folder names and
	// the previsk flag are statics, so they are put back for the next test.
	void TearDown() override
	{
		mPlatform.reset();
		SetPlatformStepObserver({});
		SetDbgSink({});
		TConfig::mConfigMap.clear();
		TFile::mUserDir = str();
		TFile::mCommonDir = str();
		TFile::mDesktopDir = str();
		TFile::mPrevisk = false;
	}

	fs::path Assets() const { return mFolders.Resources() / "assets"; }

	void Start(std::vector<char const*> args = {})
	{
		// The program name takes the first place, as in any argument list, so the caller's
		// arguments start at index 1.
		args.insert(args.begin(), "game");
		mPlatform = std::make_unique<TPlatform>(new TPlatformData(int(args.size()), args.data(), false));
	}

	// Compares whole lines, not parts of them: the expected text must be complete, down to the
	// full stop.
	bool Logged(std::string const& line) const
	{
		return std::find(mLog.begin(), mLog.end(), line) != mLog.end();
	}

	platformtest::TTempFolders mFolders;
	std::vector<std::string> mLog;
	std::vector<std::string> mSteps;
	// Declared last and so destroyed first: the folders and both lists outlive the platform even
	// without the reset in TearDown.
	std::unique_ptr<TPlatform> mPlatform;
};

TEST_F(PlatformTest, StartUpReadsSettingsStringsAndFolders)
{
	// With this key set, the folders below are built from the two names stored here; the next test
	// leaves it out and gets other folders from the same names.
	TPlatform::SetConfig("mac_fix_common_and_user_dirs", "1");
	TPlatform::SetConfig(TPlatform::kGameName, "orvanesabrenauts");
	TPlatform::SetConfig(TPlatform::kPublisherName, "orvanegames");
	platformtest::TTempFolders::Put(Assets() / "settings.xml",
		"<settings><qmgamehandle>handle7</qmgamehandle><version>9.9</version>"
		"<gamename>other</gamename></settings>");
	// Each key ends in a different layer: A is overridden twice, B only by the user folder, and C
	// stays with the assets because every other file holding it must be skipped.
	platformtest::TTempFolders::Put(Assets() / "strings.xml",
		Sheet(Row("HELLO", "Hello %1%") + Row("A", "assets a") + Row("B", "assets b") +
		      Row("C", "assets c")));
	fs::path user = mFolders.DataHome() / "orvanegames" / "orvanesabrenauts";
	fs::path common = mFolders.DataHome() / "orvanegames" / "common" / "orvanesabrenauts";
	// A common-folder file wins over a user-folder file, both over the assets; within a
	// folder the files merge in name order. Only "string*" names with ".xml" are merged.
	platformtest::TTempFolders::Put(user / "strings_a.xml", Sheet(Row("A", "user a") + Row("B", "user b")));
	// The upper-case name has to match, and it has to merge after strings_a.xml. In plain byte
	// order 'S' sorts before 's', and B would end as "user b"; the expected "user B file" needs an
	// order that ignores case.
	platformtest::TTempFolders::Put(user / "Strings_B.XML", Sheet(Row("B", "user B file")));
	// One reason for skipping per file: this one has the wrong start, the next the wrong
	// extension, and the third lies in a subfolder.
	platformtest::TTempFolders::Put(user / "mystrings.xml", Sheet(Row("C", "not merged")));
	platformtest::TTempFolders::Put(user / "strings.txt", Sheet(Row("C", "not merged")));
	platformtest::TTempFolders::Put(user / "sub" / "strings.xml", Sheet(Row("C", "not merged")));
	platformtest::TTempFolders::Put(common / "stringsx.xml", Sheet(Row("A", "common a")));

	Start();

	EXPECT_EQ(TPlatform::GetConfig(TPlatform::kQMGameHandle, ""), str("handle7"));
	// The product's name and the build's version replace what the game or the settings
	// file stored.
	EXPECT_EQ(TPlatform::GetConfig(TPlatform::kGameName, ""), str("orvanesabrenauts"));
	EXPECT_EQ(TPlatform::GetConfig(TPlatform::kGameVersion, ""), str(QM_EXPECTED_VERSION));
	EXPECT_TRUE(Logged(std::string("orvanesabrenauts, version ") + QM_EXPECTED_VERSION + "."));

	TStringTable* table = mPlatform->GetStringTable();
	ASSERT_NE(table, nullptr);
	// The argument takes the place of %1% in the assets text.
	EXPECT_STREQ(table->GetString("HELLO", "you").c_str(), "Hello you");
	EXPECT_STREQ(table->GetString("A").c_str(), "common a");
	EXPECT_STREQ(table->GetString("B").c_str(), "user B file");
	EXPECT_STREQ(table->GetString("C").c_str(), "assets c");

	EXPECT_STREQ(TFile::mUserDir.c_str(), user.c_str());
	EXPECT_STREQ(TFile::mCommonDir.c_str(), common.c_str());
	EXPECT_STREQ(TFile::mDesktopDir.c_str(), mFolders.Desktop().c_str());
	// The working directory is reported with symbolic links resolved, so the expected path is
	// resolved too; a temporary folder reached through a link would differ otherwise.
	EXPECT_EQ(fs::current_path(), fs::canonical(mFolders.Resources()));

	// Services exist and are the ones the rest of the framework finds.
	EXPECT_NE(mPlatform->GetWindowManager(), nullptr);
	EXPECT_EQ(TWindowManager::GetInstance(), mPlatform->GetWindowManager());
	EXPECT_EQ(TAssetManager::GetInstance(), mPlatform->GetAssetManager());
	auto* script = dynamic_cast<TWindowScript*>(mPlatform->GetWindowManager()->GetScript());
	ASSERT_NE(script, nullptr);
	EXPECT_TRUE(script->IsStringTableEnabled());
	// The text of A has no placeholder, so empty parameters do. The script has to give the same
	// merged text as the platform's own table.
	str const params[5];
	EXPECT_STREQ(script->LookupString("A", params).c_str(), "common a");
}

TEST_F(PlatformTest, FoldersFollowTheProductWithoutTheFixKey)
{
	TPlatform::SetConfig(TPlatform::kGameName, "orvanesabrenauts");
	TPlatform::SetConfig(TPlatform::kPublisherName, "orvanegames");
	// The umask can only be read by setting it, so a value is set and the old one put back at
	// once. The same is done after Start to see whether it changed.
	mode_t mask = umask(022);
	umask(mask);
	Start();
	mode_t maskAfter = umask(mask);
	umask(maskAfter);
	fs::path publisher = mFolders.DataHome() / "Quillmoor";
	EXPECT_STREQ(TFile::mUserDir.c_str(), (publisher / "OrvaneSabrenauts").c_str());
	EXPECT_STREQ(TFile::mCommonDir.c_str(), (publisher / "common" / "OrvaneSabrenauts").c_str());
	// Per-user folders only, nothing writable for others, and the umask is left alone.
	EXPECT_EQ(Mode(publisher), 0700u & ~uint32_t(mask));
	EXPECT_EQ(Mode(publisher / "OrvaneSabrenauts"), 0700u & ~uint32_t(mask));
	EXPECT_EQ(Mode(publisher / "common"), 0700u & ~uint32_t(mask));
	// With a umask of 022 this stays 0755, with 077 it becomes 0700. Its parents have no search
	// permission for others, so the wider mode doesn't open the folder to them.
	EXPECT_EQ(Mode(publisher / "common" / "OrvaneSabrenauts"), 0755u & ~uint32_t(mask));
	EXPECT_EQ(maskAfter, mask);
	EXPECT_STREQ(mPlatform->GetPlatformData()->mTitle.c_str(), "OrvaneSabrenauts");
}

// The computer id is this installation's: keyed with a secret the first start makes in the
// common folder, readable by its owner only, and the same at every later start; another
// installation on the same machine has another id.
TEST_F(PlatformTest, TheComputerIdIsTheInstallationsFromStartToStart)
{
	// A machine with one network card.
	fs::path const sys = mFolders.Root() / "sys";
	platformtest::TTempFolders::Put(sys / "class" / "net" / "eth0" / "address", "00:1b:63:84:45:e6\n");
	// Points both system roots at the made-up tree for the rest of the test. Being an object, it
	// takes the variables back however the test body ends; it removes them and doesn't restore
	// earlier values.
	struct MachineTree {
		explicit MachineTree(fs::path const& root)
		{
			setenv("VELLUMKIT_SYSFS_ROOT", root.c_str(), 1);
			setenv("VELLUMKIT_PROCFS_ROOT", root.c_str(), 1);
		}
		~MachineTree()
		{
			unsetenv("VELLUMKIT_SYSFS_ROOT");
			unsetenv("VELLUMKIT_PROCFS_ROOT");
		}
	} const machine(sys);
	std::vector<str> ids;
	for (int start = 0; start < 2; ++start) {
		Start();
		// Taken before the reset, because tear-down empties the configuration.
		ids.push_back(TPlatform::GetConfig(TPlatform::kComputerId, ""));
		// Without this the next Start would build its platform while the old one still lives,
		// since the assignment destroys the old one only afterwards.
		mPlatform.reset();
	}
	fs::path const secret =
		mFolders.DataHome() / "Quillmoor" / "common" / "OrvaneSabrenauts" / "computerid.key";
	std::error_code missing;
	EXPECT_EQ(Mode(secret), 0600u);
	// The overload with an error code doesn't throw: a missing file gives a size that can't be 32,
	// and the message says why.
	EXPECT_EQ(fs::file_size(secret, missing), 32u) << missing.message();
	EXPECT_EQ(ids[0].length(), 16u);
	EXPECT_EQ(ids[1], ids[0]);

	// New folders but still the same machine tree, so a different id can only come from the new
	// installation's own secret.
	platformtest::TTempFolders other;
	Start();
	EXPECT_NE(TPlatform::GetConfig(TPlatform::kComputerId, ""), ids[0]);
	// The second set of folders ends with this test body, before TearDown runs, so the platform
	// using it has to go now.
	mPlatform.reset();
}

// The table object exists even without a strings file; it is merely empty, and the script's lookup
// stays off.
TEST_F(PlatformTest, MissingStringsLeaveLookupDisabled)
{
	Start();
	EXPECT_EQ(mPlatform->GetStringTable()->GetCount(), 0u);
	auto* script = dynamic_cast<TWindowScript*>(mPlatform->GetWindowManager()->GetScript());
	ASSERT_NE(script, nullptr);
	EXPECT_FALSE(script->IsStringTableEnabled());
}

// A settings file that is not XML and a string table that is not one each give one error
// line naming the file, and start-up goes on with the defaults.
TEST_F(PlatformTest, DamagedSettingsAndStringsAreOneLineEachAndStartUpGoesOn)
{
	// The length is given because the text holds zero bytes: eight signature bytes and two zeros.
	// Without it the string would stop at the first zero and miss the very bytes the expected
	// message speaks of.
	platformtest::TTempFolders::Put(Assets() / "settings.xml", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
	platformtest::TTempFolders::Put(Assets() / "strings.xml", "HELLO\tHello\n");
	{
		TExpectLogErrors settings("settings.xml", 1);
		TExpectLogErrors strings("strings.xml", 1);
		Start();
	}
	// Counts each line that mentions an XML file, so a further complaint in other words fails
	// here, where the two exact searches below would not see it.
	EXPECT_EQ(std::count_if(mLog.begin(), mLog.end(),
				  [](std::string const& line) { return line.find(".xml") != std::string::npos; }),
		2);
	EXPECT_TRUE(Logged("Settings file ::assets/settings.xml is damaged: it holds zero bytes, so it "
					   "is not XML text; not read, the defaults stay"));
	EXPECT_TRUE(Logged("TStringTable: strings.xml is not a string table (no <Row> with a <Data> "
					   "cell in it); not read"));
	// The fallback comes back, so the damaged file left no value for this key.
	EXPECT_EQ(TPlatform::GetConfig(TPlatform::kUTF8Mode, "unset"), str("unset"));
	EXPECT_EQ(mPlatform->GetStringTable()->GetCount(), 0u);
	auto* script = dynamic_cast<TWindowScript*>(mPlatform->GetWindowManager()->GetScript());
	ASSERT_NE(script, nullptr);
	EXPECT_FALSE(script->IsStringTableEnabled());
}

// A platform made after another (the game started again in the same process) reports the
// damaged string table again: the first platform's memory of it went with its file system.
TEST_F(PlatformTest, DamagedStringsAreReportedAgainByTheNextPlatform)
{
	platformtest::TTempFolders::Put(Assets() / "strings.xml", "HELLO\tHello\n");
	for (int start = 0; start < 2; ++start) {
		SCOPED_TRACE(start == 0 ? "first start" : "second start");
		// Otherwise the line from the first start would satisfy the check in the second round.
		mLog.clear();
		{
			TExpectLogErrors strings("strings.xml", 1);
			Start();
		}
		EXPECT_TRUE(Logged("TStringTable: strings.xml is not a string table (no <Row> with a "
						   "<Data> cell in it); not read"));
		mPlatform.reset();
	}
}

TEST_F(PlatformTest, BuiltInCursorResolvesUnlessTheAssetsHaveOne)
{
	Start();
	EXPECT_EQ(Slurp("__systemcursor__.png"),
		std::string(reinterpret_cast<char const*>(kSystemCursorPng), kSystemCursorPngSize));
	// A scan over a new assets file replaces the built-in image, and it stays replaced.
	platformtest::TTempFolders::Put(Assets() / "__SystemCursor__.png", "drawn by the artist");
	// The new file takes effect through a scan, and its different letter case must still match the
	// name looked up.
	TFile::ScanForResources();
	EXPECT_EQ(Slurp("__systemcursor__.png"), "drawn by the artist");
	// The second scan shows that the built-in image isn't put back over the file.
	TFile::ScanForResources();
	EXPECT_EQ(Slurp("__systemcursor__.png"), "drawn by the artist");
}

TEST_F(PlatformTest, CursorFileAmongTheAssetsAtStartUp)
{
	platformtest::TTempFolders::Put(Assets() / "__systemcursor__.png", "ours");
	Start();
	EXPECT_EQ(Slurp("__systemcursor__.png"), "ours");
}

TEST(SystemCursorTest, IsA32By32PalettePng)
{
	// The 8-byte signature and the 25-byte header chunk make 33. Stopping here keeps the fixed
	// offsets below inside the data.
	ASSERT_GT(kSystemCursorPngSize, 33u);
	std::string bytes(reinterpret_cast<char const*>(kSystemCursorPng), kSystemCursorPngSize);
	EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
	EXPECT_EQ(bytes.substr(12, 4), "IHDR");
	// Width and height, four bytes each with the highest first: 0x20 is 32. The explicit length
	// keeps the leading zeros.
	EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\0\x20\0\0\0\x20", 8));
	EXPECT_EQ(bytes[25], 3) << "palette colour type";
	// The closing chunk has no data, so its type is followed only by a 4-byte checksum and starts
	// 8 bytes from the end.
	EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND");
}

// A task that counts its destruction.
class TCountedTask : public TTask {
public:
	explicit TCountedTask(int& deaths) : mDeaths(deaths) {}
	~TCountedTask() override { ++mDeaths; }
	bool Ready(ETaskContext) override { return true; }
	bool DoTask() override { return true; }

private:
	// A reference, so the count can be read after the task is gone; the counter has to outlive the
	// task.
	int& mDeaths;
};

TEST_F(PlatformTest, TextureRefreshListenersAreOwnedUntilOrphaned)
{
	Start();
	int deaths = 0;
	auto* kept = new TCountedTask(deaths);
	auto* orphan = new TCountedTask(deaths);
	mPlatform->AdoptTextureRefreshListener(kept);
	mPlatform->AdoptTextureRefreshListener(orphan);
	EXPECT_TRUE(mPlatform->OrphanTextureRefreshListener(orphan));
	// The first call took the task off the list, so the second finds nothing.
	EXPECT_FALSE(mPlatform->OrphanTextureRefreshListener(orphan));
	mPlatform.reset();
	// Only the kept task died with the platform. A count of 2 would mean the orphan was still
	// owned, and the delete below would free it twice.
	EXPECT_EQ(deaths, 1);
	delete orphan;
}

TEST_F(PlatformTest, TearDownLeavesNothingBehind)
{
	platformtest::TTempFolders::Put(Assets() / "strings.xml", Sheet(Row("A", "a")));
	Start();
	// Makes sure the name could be found before, or its absence after tear-down would prove
	// nothing. The file itself is still on disk then.
	ASSERT_TRUE(TFile::Exists("strings.xml"));
	mPlatform.reset();
	EXPECT_EQ(TPlatform::GetInstance(), nullptr);
	EXPECT_EQ(TWindowManager::GetInstance(), nullptr);
	EXPECT_EQ(TAssetManager::GetInstance(), nullptr);
	EXPECT_EQ(TGameState::GetInstance(), nullptr);
	EXPECT_TRUE(TConfig::mConfigMap.empty());
	EXPECT_FALSE(TFile::Exists("strings.xml"));
	EXPECT_FALSE(TFile::Exists("__systemcursor__.png"));
}

// ---- order of the steps and the metrics handlers ----

struct TOrderCase {
	// Also becomes the last part of the test's name, so it must be unique and free of spaces and
	// punctuation.
	char const* name;
	char const* settings;
	std::vector<std::string> handlers; // type names registered with the game state
	// Steps expected at the end of start-up, right after the sound source.
	std::vector<std::string> metricsSteps;
	// Separate from the handlers: in the last case the previsk handler is the only one, yet
	// metrics are posted at tear-down.
	bool postsMetrics;
};

// Lets a failure message show the case by name.
std::ostream& operator<<(std::ostream& out, TOrderCase const& c) { return out << c.name; }

class PlatformOrderTest : public PlatformTest, public ::testing::WithParamInterface<TOrderCase> {};

TEST_P(PlatformOrderTest, StepsRunInOrder)
{
	TOrderCase const& c = GetParam();
	platformtest::TTempFolders::Put(Assets() / "settings.xml", c.settings);
	Start();
	// Stays empty both without a game state and with one that has no handlers.
	std::vector<std::string> handlers;
	if (TGameState* state = TGameState::GetInstance())
		for (size_t i = 0; i < state->GetHandlerCount(); ++i)
			handlers.push_back(state->GetHandler(i)->GetTypeName());
	EXPECT_EQ(handlers, c.handlers);
	EXPECT_EQ(TFile::mPrevisk, c.handlers == std::vector<std::string>{"TPreviskHandler"});

	// The first display set-up makes the glyph rasteriser; the platform deletes it.
	mPlatform->GetPlatformData()->mGlyphRasteriser = new TQmMiniVecDraw();
	// Done here and not left to TearDown, so that the release steps are in the list before it is
	// compared.
	mPlatform.reset();

	// The resource scan appears twice, once before the services are made and once after the
	// settings are read.
	std::vector<std::string> expected = {"seed", "resource scan", "window manager",
		"asset manager", "string table", "folders", "platform", "window script", "settings",
		"resource scan", "strings", "version", "sound source"};
	expected.insert(expected.end(), c.metricsSteps.begin(), c.metricsSteps.end());
	for (char const* step : {"~window manager", "~platform tasks", "~sound manager",
	                         "~glyph rasteriser", "~renderer", "~string table", "~asset manager",
	                         "platform data"})
		expected.push_back(step);
	// Posting has its place after the platform data and before the configuration is emptied.
	if (c.postsMetrics)
		expected.push_back("~post metrics");
	expected.push_back("~configuration");
	expected.push_back("~file system");
	// Compares the entire list, so a missing, additional or swapped step fails; a new step in the
	// platform has to be added above.
	EXPECT_EQ(mSteps, expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Metrics, PlatformOrderTest, ::testing::Values(
	TOrderCase{"NoMetrics", "<settings/>", {}, {}, false},
	TOrderCase{"PostMetrics", "<settings><postmetrics>1</postmetrics></settings>",
		{"TPostMetricsHandler"}, {"metrics handler"}, true},
	TOrderCase{"Previsk", "<settings><previsk>1</previsk></settings>",
		{"TPreviskHandler"}, {"previsk handler"}, false},
	TOrderCase{"PreviskWinsButMetricsArePosted",
		"<settings><previsk>2</previsk><postmetrics>1</postmetrics></settings>",
		{"TPreviskHandler"}, {"previsk handler"}, true}),
	[](auto const& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
