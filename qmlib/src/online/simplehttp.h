#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What a back end needs to run one HTTP transfer.
struct THttpTransfer {
	std::string mUrl;       // http:// or https:// only
	bool mPost = false;
	std::string mBody;      // POST only: the form arguments
	std::string mUserAgent;
	uint32_t mConnectTimeoutMs = 0;
	uint32_t mTotalTimeoutMs = 0;
	// A PEM file of the certificates to trust in place of the system's (a test server's);
	// empty: the system's.
	std::string mTrustedCertificates;
};

// Receives each chunk of the reply on the worker thread; false stops the transfer (it failed).
using THttpSink = std::function<bool(char const* data, size_t size)>;
// Runs one transfer to its end on the calling thread: true when the whole reply arrived with
// a success status. It polls abort and gives up soon after it is set. The platform installs
// the real one (libcurl); without one every request fails.
using THttpPerform = bool (*)(THttpTransfer const& transfer, THttpSink const& sink,
	std::atomic<bool> const& abort);

struct THttpData;

// The framework's small asynchronous HTTP client: one GET or POST at a time to a full URL,
// with form arguments it percent-encodes itself, the reply kept in memory as zero-terminated
// text or written to a file. Each request runs on a worker thread of its own; the caller
// polls its status:
//
//   0 running, 1 done (the whole reply arrived), 2 failed (or no request), 3 the output
//   file could not be opened (nothing was sent)
//
// Only http and https URLs are requested (redirects too; a request that starts on https
// follows only https, so a body meant for an encrypted connection never goes out in clear), with the connect and total
// time-outs of the settings "httpconnecttimeoutms" (default 10000) and "httptimeoutms"
// (default 30000); a reply over 1 MiB fails. Every request carries the user agent
// "qmlib/Mac". A request that is given up (Init, DoRequest, destruction) while it runs goes
// on to its end by itself; JoinGivenUp ends and joins those left at exit within a bound.
class TSimpleHttp {
public:
	static constexpr size_t kMaxReply = 1024 * 1024;

	TSimpleHttp();
	virtual ~TSimpleHttp();
	TSimpleHttp(TSimpleHttp const&) = delete;
	TSimpleHttp& operator=(TSimpleHttp const&) = delete;

	// The URL, POST or GET, and the logical name of an output file (null: the reply goes to
	// memory). Clears the arguments and gives up a request still held.
	void Init(char const* url, bool post, char const* outputFile);
	// Appends name=value, the value percent-encoded (see EncodeValue); "?" before the first
	// argument of a GET, "&" between arguments.
	void AddArg(char const* name, char const* value);
	// Gives up a request still held and starts a new one with the same URL and arguments. The
	// argument has no effect.
	void DoRequest(int unused);
	int GetStatus();
	// The reply of a finished in-memory request (status 1); null otherwise. Valid until the
	// request is given up.
	char const* GetContents();
	// Waits at most ms milliseconds (real time) for a running request to finish.
	void Wait(uint32_t ms);

	std::string const& GetUrl() const { return mUrl; }
	std::string const& GetArguments() const { return mArguments; }

	// The bytes a value is sent as: space " # $ % & + , / : ; < = > ? @ [ \ ] ^ ` { | } become
	// "%XX" (upper-case hex); every other byte stays as it is.
	static std::string EncodeValue(char const* value);

	static void SetBackEnd(THttpPerform perform);
	static uint32_t ConnectTimeoutMs();
	static uint32_t TotalTimeoutMs();
	// Tells the requests given up and still running to stop, waits at most boundMs
	// milliseconds for them, joins those that ended and lets the rest go; the exit never
	// waits longer. Answers how many were still running when it returned.
	static size_t JoinGivenUp(uint32_t boundMs);
	// Requests given up and not yet joined.
	static size_t GivenUpCount();

private:
	void GiveUp();

	std::string mUrl;
	std::string mArguments;
	std::string mOutputFile;
	bool mFirstArgument = true;
	bool mPost = false;
	std::shared_ptr<THttpData> mRequest;
};
