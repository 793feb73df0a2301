// HTTP requests against the loopback server of the test binary, and the exit statistics.

#include <gtest/gtest.h>

#include <filesystem>

#include "loopbackserver.h"
#include "online/metrics.h"
#include "onlinetestutil.h"

namespace {

using onlinetest::OnlineTest;
using onlinetest::TLoopbackServer;

// Collects each character that EncodeValue changes and compares the whole set, so one escaped too
// many fails as surely as one too few.
TEST(HttpEncoding, EscapesExactlyTheTwentyFourCharacters)
{
	std::string escaped;
	// Zero is left out because it would end the text; values from 128 up check that single high
	// bytes pass unchanged.
	for (int c = 1; c < 256; ++c) {
		char const text[2] = {char(c), 0};
		std::string const out = TSimpleHttp::EncodeValue(text);
		if (out != text)
			escaped += char(c);
		if (out != text)
			EXPECT_EQ(out, str::getFormatted("%%%02X", c).c_str()) << c;
	}
	EXPECT_EQ(escaped, " \"#$%&+,/:;<=>?@[\\]^`{|}");
	EXPECT_EQ(TSimpleHttp::EncodeValue("50% & more"), "50%25%20%26%20more");
	// Line ends and UTF-8 bytes go through raw, which the metrics bodies further down depend on.
	EXPECT_EQ(TSimpleHttp::EncodeValue("a~\xC3\xA9\r\n"), "a~\xC3\xA9\r\n");
	EXPECT_EQ(TSimpleHttp::EncodeValue(nullptr), "");
}

TEST(HttpArguments, GetStartsWithAQuestionMarkAndPostDoesNot)
{
	TSimpleHttp get;
	get.Init("http://h/p", false, nullptr);
	get.AddArg("a", "1");
	get.AddArg("b", "x y");
	get.AddArg("c", nullptr);
	get.AddArg("d", "");
	// A null value and an empty one both give the name with a bare equals sign.
	EXPECT_EQ(get.GetArguments(), "?a=1&b=x%20y&c=&d=");
	TSimpleHttp post;
	post.Init("http://h/p", true, nullptr);
	post.AddArg("a", "1");
	post.AddArg("b", "x y");
	EXPECT_EQ(post.GetArguments(), "a=1&b=x%20y");
	// A second Init drops the arguments gathered so far, so one object can serve several requests.
	post.Init("http://h/q", true, nullptr);
	EXPECT_EQ(post.GetArguments(), "");
}

class HttpTest : public OnlineTest {
protected:
	void SetUp() override
	{
		OnlineTest::SetUp();
		ASSERT_NE(mServer.Port(), 0);
	}
	// As a member it outlives TearDown, so the server still exists while given-up requests are
	// joined there.
	TLoopbackServer mServer;
};

TEST_F(HttpTest, GetAndPostReachTheServerAsBuilt)
{
	mServer.SetReply("<ok/>");
	TSimpleHttp http;
	http.Init(mServer.Url("/get").c_str(), false, nullptr);
	http.AddArg("a", "1");
	http.AddArg("b", "x y");
	http.DoRequest(1);
	ASSERT_EQ(WaitForStatus(http), 1);
	EXPECT_STREQ(http.GetContents(), "<ok/>");

	http.Init(mServer.Url("/post").c_str(), true, nullptr);
	http.AddArg("a", "1");
	http.AddArg("b", "x y");
	http.DoRequest(1);
	ASSERT_EQ(WaitForStatus(http), 1);
	http.DoRequest(1); // again, without Init: the same request
	ASSERT_EQ(WaitForStatus(http), 1);

	auto const requests = mServer.Requests();
	ASSERT_EQ(requests.size(), 3u);
	EXPECT_EQ(requests[0].mMethod, "GET");
	EXPECT_EQ(requests[0].mTarget, "/get?a=1&b=x%20y");
	EXPECT_EQ(requests[0].mBody, "");
	EXPECT_NE(requests[0].mHeaders.find("User-Agent: qmlib/Mac\r\n"), std::string::npos);
	// For a POST the arguments travel in the body and the target stays bare; the repeat without
	// Init must send the same body again.
	for (size_t i : {1u, 2u}) {
		EXPECT_EQ(requests[i].mMethod, "POST");
		EXPECT_EQ(requests[i].mTarget, "/post");
		EXPECT_EQ(requests[i].mBody, "a=1&b=x%20y");
	}
}

TEST_F(HttpTest, RepliesThatFailOrEndEmpty)
{
	// Short limits let the stalled case end by itself long before WaitForStatus gives up after 20
	// seconds.
	Config("httptimeoutms", "300");
	Config("httpconnecttimeoutms", "300");
	struct Case {
		char const* name;
		TLoopbackServer::EMode mode;
		int status;
	} const cases[] = {
		{"empty", TLoopbackServer::EMode::kReply, 1},
		{"stalled", TLoopbackServer::EMode::kStall, 2},
		{"oversized", TLoopbackServer::EMode::kOversized, 2},
		{"server error", TLoopbackServer::EMode::kStatus500, 2},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		mServer.SetReply("");
		// Must follow SetReply, which also puts the server back to replying, as the last post of
		// FileStaysWhenThePostFails needs.
		mServer.SetMode(c.mode);
		TSimpleHttp http;
		http.Init(mServer.Url("/x").c_str(), true, nullptr);
		http.DoRequest(1);
		EXPECT_EQ(WaitForStatus(http), c.status);
		// An empty reply is a success with an empty string, while a failure gives null, so callers
		// can tell the two apart.
		if (c.status == 1)
			EXPECT_STREQ(http.GetContents(), "");
		else
			EXPECT_EQ(http.GetContents(), nullptr);
	}
}

// A request that was never set up, or whose address is refused, reports status 2. The status is
// read straight after DoRequest, so the refusal may not wait for a worker.
TEST_F(HttpTest, RequestsThatNeverStart)
{
	TSimpleHttp http;
	EXPECT_EQ(http.GetStatus(), 2);
	EXPECT_EQ(http.GetContents(), nullptr);
	for (char const* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "", "127.0.0.1/x"}) {
		SCOPED_TRACE(url);
		http.Init(url, false, nullptr);
		http.DoRequest(1);
		EXPECT_EQ(http.GetStatus(), 2);
	}
	EXPECT_TRUE(mServer.Requests().empty());
}

TEST_F(HttpTest, ReplyToAnOutputFile)
{
	mServer.SetReply("file body");
	TSimpleHttp http;
	http.Init(mServer.Url("/f").c_str(), false, "user:reply.txt");
	http.DoRequest(1);
	ASSERT_EQ(WaitForStatus(http), 1);
	// With an output file the body goes there, and GetContents stays null even on success.
	EXPECT_EQ(http.GetContents(), nullptr);
	EXPECT_EQ(ReadBytes(User() / "reply.txt"), "file body");

	http.Init(mServer.Url("/f").c_str(), false, "::cannot-write.txt");
	http.DoRequest(1);
	// Status 3 stands for an output file that cannot be written. It is known at once, and the
	// server's count staying at 1 shows that nothing was sent.
	EXPECT_EQ(http.GetStatus(), 3);
	EXPECT_EQ(http.GetContents(), nullptr);
	EXPECT_EQ(mServer.Requests().size(), 1u);
}

// The stalled server keeps the request running when its object leaves the scope. The request then
// counts as given up until JoinGivenUp has waited for it, after which both counts are 0.
TEST_F(HttpTest, GivingUpARunningRequestReturnsAtOnceAndTheExitJoinsIt)
{
	mServer.SetMode(TLoopbackServer::EMode::kStall);
	{
		TSimpleHttp http;
		http.Init(mServer.Url("/slow").c_str(), true, nullptr);
		http.DoRequest(1);
		EXPECT_EQ(http.GetStatus(), 0);
	}
	EXPECT_EQ(TSimpleHttp::GivenUpCount(), 1u);
	EXPECT_EQ(TSimpleHttp::JoinGivenUp(5000), 0u);
	EXPECT_EQ(TSimpleHttp::GivenUpCount(), 0u);
}

class PostMetricsTest : public HttpTest {
protected:
	void SetUp() override
	{
		HttpTest::SetUp();
		Config("site", mServer.Site());
		Config("httpplainlocal", "1");
		Config("qmgamehandle", "orvane");
		Config("version", "1.2");
		Config("computerid", "ABCDEFGHIJKLMNOP");
		Config("httptimeoutms", "2000");
	}
	std::filesystem::path MetricsFile() const { return User() / "metrics.txt"; }
};

TEST_F(PostMetricsTest, PostsTheFileAndDeletesItOnSuccess)
{
	WriteBytes(MetricsFile(), "intro,The time\r\n,1,\"a b\"\r\n");
	PostMetrics();
	auto const requests = mServer.Requests();
	ASSERT_EQ(requests.size(), 1u);
	EXPECT_EQ(requests[0].mMethod, "POST");
	EXPECT_EQ(requests[0].mTarget, "/servlet/exitStats");
	// Pins the order of the fields and the escaping: commas, quotes and blanks of the file become
	// %2C, %22 and %20, while its line ends stay raw.
	EXPECT_EQ(requests[0].mBody, "game=orvane&game_version=1.2&game_variant=macintosh&"
		"guid=ABCDEFGHIJKLMNOP&game_data=intro%2CThe%20time\r\n%2C1%2C%22a%20b%22\r\n");
	EXPECT_FALSE(std::filesystem::exists(MetricsFile()));
}

// Of the 70000 bytes the first 65536 are sent; the remaining 4464 are lost with the file, not kept
// for a later post.
TEST_F(PostMetricsTest, SendsTheFirst65536BytesAndDeletesTheWholeFile)
{
	WriteBytes(MetricsFile(), std::string(70000, 'm'));
	PostMetrics();
	auto const requests = mServer.Requests();
	ASSERT_EQ(requests.size(), 1u);
	std::string const body = requests[0].mBody;
	// The 10 is the length of "game_data=". The letter m is not escaped, so the sent length equals
	// the number of file bytes.
	EXPECT_EQ(body.substr(body.find("game_data=") + 10), std::string(65536, 'm'));
	EXPECT_FALSE(std::filesystem::exists(MetricsFile()));
}

// A server error and a timeout must both leave the file untouched, since deleting it is tied to a
// successful post.
TEST_F(PostMetricsTest, FileStaysWhenThePostFails)
{
	WriteBytes(MetricsFile(), "a\r\n");
	mServer.SetMode(TLoopbackServer::EMode::kStatus500);
	PostMetrics();
	EXPECT_EQ(ReadBytes(MetricsFile()), "a\r\n");

	// PostMetrics returns only when the request has ended, so the stall would otherwise take the
	// 2000 set in SetUp.
	Config("httptimeoutms", "300");
	mServer.SetMode(TLoopbackServer::EMode::kStall);
	PostMetrics();
	EXPECT_EQ(ReadBytes(MetricsFile()), "a\r\n");
	EXPECT_EQ(mServer.Requests().size(), 2u);

	// The next exit sends it again, with what was added meanwhile.
	WriteBytes(MetricsFile(), "a\r\nb\r\n");
	// No SetMode follows the stall, so the next post succeeds only because SetReply ends that mode
	// too.
	mServer.SetReply("");
	PostMetrics();
	EXPECT_FALSE(std::filesystem::exists(MetricsFile()));
	auto const requests = mServer.Requests();
	ASSERT_EQ(requests.size(), 3u);
	EXPECT_NE(requests[2].mBody.find("game_data=a\r\nb\r\n"), std::string::npos);
}

TEST_F(PostMetricsTest, NothingIsSentWithoutAFileOrAUsableSite)
{
	PostMetrics(); // no file
	WriteBytes(MetricsFile(), ""); // empty file
	PostMetrics();
	// An empty file is neither posted nor deleted.
	EXPECT_TRUE(std::filesystem::exists(MetricsFile()));
	WriteBytes(MetricsFile(), "x");
	// Each entry breaks one rule for a site: it may not be empty or hold a blank, a path or a user
	// name, and a port after the colon must be present and within 1 to 65535.
	for (char const* site : {"", "bad host", "h:0", "h:65536", "h:", "h/path", "user@h"}) {
		SCOPED_TRACE(site);
		Config("site", site);
		PostMetrics();
		EXPECT_TRUE(std::filesystem::exists(MetricsFile()));
	}
	EXPECT_TRUE(mServer.Requests().empty());
}

// ExitStatsUrl keeps the port in the address and gives an empty string for an unusable site, such
// as port 99999. Plain http needs both the local address and the setting.
TEST_F(PostMetricsTest, AddressIsHttpsExceptForTheLocalTestServer)
{
	EXPECT_EQ(ExitStatsUrl("stats.example:8443"), "https://stats.example:8443/servlet/exitStats");
	EXPECT_EQ(ExitStatsUrl("127.0.0.1:80"), "http://127.0.0.1:80/servlet/exitStats");
	Config("httpplainlocal", "");
	EXPECT_EQ(ExitStatsUrl("127.0.0.1:80"), "https://127.0.0.1:80/servlet/exitStats");
	EXPECT_EQ(ExitStatsUrl("h:99999"), "");
}

} // namespace
