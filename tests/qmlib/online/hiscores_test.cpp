// The high-score client: its local file, its settings, and its answers to the service's
// replies, against the loopback server.

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "crypto/encrypt.h"
#include "loopbackserver.h"
#include "online/hiscores.h"
#include "onlinetestutil.h"

namespace {

using onlinetest::OnlineTest;
using onlinetest::TLoopbackServer;

// Checks what the high-score client saves, loads, parses, sends and reports, using files in the
// test's own folders and a loopback HTTP server. A client picks up its saved file and settings
// when it is constructed, so tests write those first, and often make a second client to see what
// the first one saved. Submissions run in the background: a test polls GetServerRequestStatus and
// waits on the client's HTTP object until the status is no longer kRunning, and only then looks at
// the message, the file or the recorded request.
class HiscoresTest : public OnlineTest {
protected:
	std::filesystem::path File() const { return User() / "hiscore.dat"; }

	void UseServer()
	{
		// The spaces, the carriage return and the second line are there on purpose: the client
		// must take the first line, trimmed, as its address.
		WriteBytes(Resources() / "hiscoreserver.txt", "  " + mServer.Url("/go/hiscore") + " \r\nignored\n");
	}

	static std::string Decode(std::string const& value)
	{
		std::string out;
		for (size_t i = 0; i < value.size(); ++i) {
			// A percent sign counts as an escape when two more characters follow, else it is
			// copied as it is. For "%2B", i is 0 and the size 3, so 2 < 3 holds, the text "2B"
			// gives '+', and i skips the two digits. A plain '+' is not turned into a space.
			if (value[i] == '%' && i + 2 < value.size() + 0) {
				out += char(std::stoi(value.substr(i + 1, 2), nullptr, 16));
				i += 2;
			} else {
				out += value[i];
			}
		}
		return out;
	}

	TLoopbackServer mServer;
};

TEST_F(HiscoresTest, EmptyMapsSaveAsThirtyTwoBytesReadableByTheOwnerOnly)
{
	TQmHiscores client(true);
	client.SavePreferences();
	ASSERT_TRUE(std::filesystem::exists(File()));
	// The text checked below is 22 characters long, so the size on disk is not the length of the
	// text.
	EXPECT_EQ(std::filesystem::file_size(File()), 32u);
	struct stat info {};
	ASSERT_EQ(stat(File().c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0600u);
	EXPECT_EQ(client.BuildPreferencesText(), "<?xml version=\"1.0\"?>\n");

	TQmHiscores notSaving(false);
	// The first client's file is removed, so that finding none afterwards shows that a client made
	// with false does not write.
	std::filesystem::remove(File());
	notSaving.SavePreferences();
	EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(HiscoresTest, SavedMapsReadBackTheSame)
{
	{
		// This client lives in the inner block alone, so everything the second one knows has come
		// from the file.
		TQmHiscores client(true);
		// The password holds an ampersand, a quote and a less-than sign, which XML must escape; it
		// has to come back unchanged.
		client.Users()[""] = {"", "ann", "p&ss\"<"};
		client.Users()["two"] = {"two", "bob", ""};
		TQmHiscoreTable table;
		table.mName = "arcade";
		TQmHiscoreRow full{1, 900, "Ann", "g", "s", "1.0", true, "id-1"};
		TQmHiscoreRow bare;
		bare.mRank = 2;
		bare.mScore = -5;
		table.mRows = {full, bare};
		client.ScoreTables()["arcade"] = table;
		client.MedalTables()["ann"].mEntries = {{"gold", "t", "m", "", true}, {"silver", "t2", "m2", "d", false}};
		// Indexing alone creates the entry. A medal table without entries has to survive saving,
		// unlike a score table without rows, which the parser drops.
		client.MedalTables()["empty"];
		client.SavePreferences();
		std::string const text = client.BuildPreferencesText();
		// The row with empty texts is written with rank, score and submit only.
		size_t const bareRow = text.find("rank=\"2\"");
		ASSERT_NE(bareRow, std::string::npos) << text;
		// Cuts from the rank to the end of the tag. Comparing the whole piece, and not searching
		// it, is what proves that no empty attributes were written.
		std::string const bareAttributes = text.substr(bareRow, text.find('>', bareRow) - bareRow);
		EXPECT_EQ(bareAttributes, "rank=\"2\"\n        score=\"-5\"\n        submit=\"0\"") << text;
	}
	TQmHiscores read(true);
	ASSERT_EQ(read.Users().size(), 2u);
	EXPECT_EQ(std::string(read.Users()[""].mPassword.c_str()), "p&ss\"<");
	EXPECT_EQ(std::string(read.Users()["two"].mName.c_str()), "bob");
	ASSERT_EQ(read.ScoreTables()["arcade"].mRows.size(), 2u);
	TQmHiscoreRow const& full = read.ScoreTables()["arcade"].mRows[0];
	EXPECT_EQ(full.mRank, 1);
	EXPECT_EQ(full.mScore, 900);
	EXPECT_TRUE(full.mSubmitted);
	EXPECT_STREQ(full.mGuid.c_str(), "id-1");
	EXPECT_STREQ(full.mVersion.c_str(), "1.0");
	TQmHiscoreRow const& bare = read.ScoreTables()["arcade"].mRows[1];
	EXPECT_EQ(bare.mScore, -5);
	// Adding the lengths checks in one go that all three texts are empty.
	EXPECT_EQ(bare.mName.length() + bare.mGuid.length() + bare.mVersion.length(), 0u);
	ASSERT_EQ(read.MedalTables()["ann"].mEntries.size(), 2u);
	EXPECT_STREQ(read.MedalTables()["ann"].mEntries[1].mGameData.c_str(), "d");
	EXPECT_TRUE(read.MedalTables()["ann"].mEntries[0].mSubmitted);
	EXPECT_TRUE(read.MedalTables().count("empty"));
}

TEST_F(HiscoresTest, ParsersTakeTheLaterDuplicateAndDropRowlessScores)
{
	TQmHiscores client(true);
	// Both elements have the same player, which is the key of the map, so the second replaces the
	// first.
	client.ParseRememberedUserPreferences("<user player=\"p\" name=\"first\"/><user player=\"p\" name=\"second\"/>");
	// The rank " +3x" is read leniently: the space and the sign are accepted and reading stops at
	// the x, giving 3. A submit value of "2" counts as true.
	client.ParseSavedLocalScores("<score name=\"none\"></score><score name=\"one\"><row rank=\" +3x\" submit=\"2\"/></score>");
	client.ParseSavedMedals("<medals><medal medalname=\"m\"/></medals><medals user=\"u\"/>");
	EXPECT_STREQ(client.Users()["p"].mName.c_str(), "second");
	// Checked with count, since operator[] would create the very entry whose absence is tested.
	// For the same reason the medal tables are counted before "u" is indexed.
	EXPECT_EQ(client.ScoreTables().count("none"), 0u);
	EXPECT_EQ(client.ScoreTables()["one"].mRows.at(0).mRank, 3);
	EXPECT_TRUE(client.ScoreTables()["one"].mRows.at(0).mSubmitted);
	EXPECT_EQ(client.MedalTables().size(), 1u);
	EXPECT_TRUE(client.MedalTables()["u"].mEntries.empty());
}

TEST_F(HiscoresTest, DamagedFilesLoadNothing)
{
	{
		TQmHiscores client(true);
		client.Users()[""] = {"", "ann", "pw"};
		client.SavePreferences();
	}
	std::string const good = ReadBytes(File());
	// The message flag separates damage from absence: a file of eight bytes or fewer is ignored
	// silently, while nine bytes are already enough for the checksum complaint. No case may load a
	// user.
	struct Case {
		char const* name;
		std::string bytes;
		bool message;
	} cases[] = {
		{"text byte changed", good, true},
		{"checksum block changed", good, true},
		{"one byte more", good + "x", true},
		{"one byte less", good.substr(0, good.size() - 1), true},
		{"nine bytes", good.substr(0, 9), true},
		{"eight bytes", good.substr(0, 8), false},
		{"empty", "", false},
	};
	// One bit is flipped near the start of the first copy and one in its last bytes for the
	// second. The cases hold copies, so the good bytes stay intact.
	cases[0].bytes[5] ^= 0x40;
	cases[1].bytes[good.size() - 3] ^= 1;
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		// Emptied for each case, so a message logged by an earlier one cannot satisfy the check
		// below.
		mLines.clear();
		WriteBytes(File(), c.bytes);
		TQmHiscores client(true);
		EXPECT_TRUE(client.Users().empty());
		EXPECT_EQ(Logged("HiScores: Checksum did not match! Ignoring saved score data."), c.message);
	}
}

TEST_F(HiscoresTest, ChecksumXorsEachByteIntoItsLane)
{
	// Byte i goes into lane i % 4, lowest lane first: 1^16^3 = 0x12, 2^32 = 0x22, 4^64 = 0x44 and
	// 8^128 = 0x88, which together make 0x88442212. The ninth byte shows that a length not
	// divisible by four works too.
	unsigned char const bytes[] = {1, 2, 4, 8, 16, 32, 64, 128, 3};
	EXPECT_EQ(TQmHiscores::Checksum(bytes, sizeof bytes), 0x88442212u);
	EXPECT_EQ(TQmHiscores::Checksum(bytes, 0), 0u);
}

TEST_F(HiscoresTest, SettingsAndServerAddress)
{
	WriteBytes(Resources() / "hiscore.xml",
		"<hiscore><language>de</language><defaulterror>Server down</defaulterror></hiscore>");
	{
		TQmHiscores client(true);
		EXPECT_STREQ(client.GetLanguage().c_str(), "de");
		EXPECT_STREQ(client.GetDefaultError().c_str(), "Server down");
		EXPECT_STREQ(client.GetServerAddress().c_str(), "");
	}
	// A site alone is enough: the client puts https in front and the service's path behind. The
	// setting stays in force for the rest of the test.
	Config("hiscoresite", "scores.example:8443");
	{
		TQmHiscores client(true);
		EXPECT_STREQ(client.GetServerAddress().c_str(), "https://scores.example:8443/go/hiscore");
	}
	// An address with another scheme is logged and passed over, so the site from the configuration
	// still applies.
	WriteBytes(Resources() / "hiscoreserver.txt", "ftp://elsewhere/x\n");
	{
		TQmHiscores client(true);
		EXPECT_STREQ(client.GetServerAddress().c_str(), "https://scores.example:8443/go/hiscore");
		EXPECT_TRUE(Logged("hiscoreserver.txt"));
	}
	// A usable address in the file wins over the configured site.
	UseServer();
	TQmHiscores client(true);
	EXPECT_EQ(std::string(client.GetServerAddress().c_str()), mServer.Url("/go/hiscore"));
}

TEST_F(HiscoresTest, SubmissionPostsTheEncipheredMedalDocument)
{
	UseServer();
	Config("qmgamehandle", "orvane");
	mServer.SetReply("<hiscore><medals/></hiscore>");
	TQmHiscores client(true);
	ASSERT_TRUE(client.SubmitMedals("<medal name=\"m1\"/>", "ann", "se cret", false));
	// Both outputs start with values the call should not leave or make by chance: the flag must be
	// set to false, and the message must not be touched on success.
	char message[64] = "untouched";
	bool flag = true;
	int status;
	while ((status = client.GetServerRequestStatus(message, sizeof message, &flag)) == TQmHiscores::kRunning)
		client.GetHttp().Wait(20);
	EXPECT_EQ(status, TQmHiscores::kDone);
	EXPECT_FALSE(flag);
	EXPECT_STREQ(message, "untouched");
	EXPECT_FALSE(std::filesystem::exists(File())); // a reply with medals writes nothing

	auto const requests = mServer.Requests();
	ASSERT_EQ(requests.size(), 1u);
	std::string const body = requests[0].mBody;
	// The field order is part of the check. The enciphered medals come last, so all that follows
	// this head is one value.
	std::string const head = "lang=en&ver=1.0&game=orvane&action=medals&medals=";
	ASSERT_EQ(body.substr(0, head.size()), head);
	std::string const base64 = Decode(body.substr(head.size()));
	TEncrypt cipher(TEncrypt::GetConfiguredKeyText());
	// Base64 text is longer than the bytes it stands for, so a buffer of its size plus one has
	// room for the plain text.
	std::vector<char> plain(base64.size() + 1, 0);
	ASSERT_EQ(cipher.DecryptBinary(base64.data(), uint32_t(base64.size()), plain.data(), uint32_t(plain.size()), true), 0u);
	// The length comes from the cipher, not from a search for a zero byte, so padding or stray
	// bytes would show up in the comparison.
	std::string const document(plain.data(), cipher.GetLastOutputSize());
	EXPECT_EQ(document, "<?xml version=\"1.0\"?>\n<medals\n    name=\"ann\"\n    password=\"se cret\"\n"
		"    game=\"orvane\">\n<medal name=\"m1\"/></medals>");
}

TEST_F(HiscoresTest, RepliesGiveStatusesAndMessages)
{
	UseServer();
	// Expected results for each reply. Status 0 goes with an empty message and 2 with a filled
	// one. The flag is true just for the reply with a score, medals alone leave the file
	// unwritten, and the code for a wrong password makes the client forget the user it had
	// remembered.
	struct Case {
		char const* name;
		char const* reply;
		char const* verbose;
		int status;
		char const* message;
		bool flag;
		bool fileWritten;
		bool userKept;
	} const cases[] = {
		{"medals only", "<hiscore><medals/></hiscore>", "", 0, "", false, false, true},
		{"score only", "<hiscore><score/></hiscore>", "", 0, "", true, true, true},
		{"empty hiscore", "<hiscore/>", "", 0, "", false, true, true},
		{"message", "<hiscore><message>Try later</message></hiscore>", "", 2, "Try later", false, false, true},
		{"protocol error", "<hiscore><protocolError>bad field</protocolError></hiscore>", "", 2,
			TQmHiscores::kNoConnection, false, false, true},
		{"protocol error, verbose", "<hiscore><protocolError>bad field</protocolError></hiscore>", "1", 2,
			"bad field", false, false, true},
		{"not xml", "Internal error", "", 2, TQmHiscores::kNoConnection, false, false, true},
		{"wrong password",
			"<hiscore><message>Wrong</message><code>hiscore.error.invalidUsernameOrPassword</code></hiscore>", "", 2,
			"Wrong", false, false, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		// Without this, a file from the case before would make the existence check pass and would
		// give the new client a user at the start.
		std::filesystem::remove(File());
		// The setting decides which text a protocol error shows: the server's own when it is "1",
		// the general no-connection message when it is empty.
		Config("hiscoreverbose", c.verbose);
		mServer.SetReply(c.reply);
		TQmHiscores client(true);
		ASSERT_TRUE(client.SubmitMedals("", "ann", "pw", true));
		char message[512] = "";
		bool flag = false;
		int status;
		while ((status = client.GetServerRequestStatus(message, sizeof message, &flag)) == TQmHiscores::kRunning)
			client.GetHttp().Wait(20);
		EXPECT_EQ(status, c.status);
		EXPECT_STREQ(message, c.message);
		EXPECT_EQ(flag, c.flag);
		EXPECT_EQ(std::filesystem::exists(File()), c.fileWritten);
		EXPECT_EQ(client.Users().count(""), c.userKept ? 1u : 0u);
		if (c.fileWritten) {
			TQmHiscores read(true);
			EXPECT_STREQ(read.Users()[""].mPassword.c_str(), "pw");
		}
	}
}

TEST_F(HiscoresTest, FailuresWithoutAReply)
{
	TQmHiscores client(true);
	char message[512];
	// Asking before anything was submitted counts as a failure, not as running. A null flag
	// pointer is accepted.
	EXPECT_EQ(client.GetServerRequestStatus(message, sizeof message, nullptr), 2);
	EXPECT_STREQ(message, TQmHiscores::kNoConnection);
	// No server address set: the request fails at once.
	ASSERT_TRUE(client.SubmitMedals("", "", "", false));
	// Four bytes hold three characters and the terminator, so the message is cut to "Una".
	EXPECT_EQ(client.GetServerRequestStatus(message, 4, nullptr), 2);
	EXPECT_STREQ(message, "Una");

	// A name with a letter outside ASCII and null medals are both refused by the return value, so
	// there is no status to poll. Neither call may remember the user, although both ask for it.
	EXPECT_FALSE(client.SubmitMedals("", "J\xC3\xB6rg", "pw", true));
	EXPECT_TRUE(Logged("ERROR -------- ERROR -------- Invalid User name"));
	EXPECT_FALSE(client.SubmitMedals(nullptr, "ann", "pw", true));
	EXPECT_TRUE(client.Users().empty());

	char small[4];
	// A non-empty message is used and the default steps in for an empty one. Either is cut to fit:
	// "Try later" becomes "Try" in four bytes.
	FillInErrorMessage(small, sizeof small, "", "Try later");
	EXPECT_STREQ(small, "Try");
	FillInErrorMessage(small, sizeof small, "Def", "");
	EXPECT_STREQ(small, "Def");
}

TEST_F(HiscoresTest, PasswordIsWrittenOnlyWhenRemembered)
{
	UseServer();
	mServer.SetReply("<hiscore/>");
	TQmHiscores client(true);
	// A user remembered earlier, to show that submitting without remembering also drops the old
	// password and does not merely leave out the new one.
	client.Users()[""] = {"", "old", "oldpw"};
	ASSERT_TRUE(client.SubmitMedals("", "ann", "secret", false));
	char message[512];
	while (client.GetServerRequestStatus(message, sizeof message, nullptr) == TQmHiscores::kRunning)
		client.GetHttp().Wait(20);
	EXPECT_EQ(client.BuildPreferencesText().find("secret"), std::string::npos);
	EXPECT_EQ(client.BuildPreferencesText().find("oldpw"), std::string::npos);
	TQmHiscores read(true);
	EXPECT_TRUE(read.Users().empty());
}

} // namespace
