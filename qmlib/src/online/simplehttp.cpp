/*
 * Runs HTTP requests on worker threads and lets the caller poll an atomic status. DoRequest fills
 * a shared record and starts a thread on it; the worker feeds the reply through a size-checked
 * sink and publishes the status last, after which the caller may read the reply. The caller and
 * the worker each hold a reference, so neither can free the record under the other. A request
 * dropped while running moves to a process-wide list, which later requests reap and JoinGivenUp
 * empties at exit.
 */
#include "online/simplehttp.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "app/platform.h"
#include "base/str.h"
#include "files/file.h"

// One request: made by DoRequest, run by its worker thread, which publishes the status last.
// The reply and the output file belong to the worker until the status is published.
struct THttpData {
	THttpTransfer mTransfer;
	bool mMemory = true;
	std::string mReply;
	TFileHandle mOutput;
	std::atomic<int> mStatus{0};
	std::atomic<bool> mAbort{false};
	std::mutex mMutex;
	std::condition_variable mFinished;
	std::thread mThread;

	// The store is made under the mutex so that it cannot fall between a waiter's check of the
	// status and its sleep, which would lose the wake-up.
	void Publish(int status)
	{
		{
			std::lock_guard<std::mutex> lock(mMutex);
			mStatus.store(status, std::memory_order_release);
		}
		mFinished.notify_all();
	}

	// Waits at most ms for the status to leave 0; true when it did.
	bool WaitFor(std::chrono::milliseconds ms)
	{
		std::unique_lock<std::mutex> lock(mMutex);
		return mFinished.wait_for(lock, ms, [this] { return mStatus.load() != 0; });
	}
};

namespace {

std::atomic<THttpPerform> sPerform{nullptr};

// Requests given up while running. Never destroyed, so a worker still running at the very end
// of the process never meets a destroyed list.
std::mutex& GivenUpMutex()
{
	static auto* mutex = new std::mutex();
	return *mutex;
}

std::vector<std::shared_ptr<THttpData>>& GivenUpList()
{
	static auto* list = new std::vector<std::shared_ptr<THttpData>>();
	return *list;
}

// Joins the given-up requests that have ended.
void ReapGivenUp()
{
	std::lock_guard<std::mutex> lock(GivenUpMutex());
	auto& list = GivenUpList();
	// The index stays put after an erase, because the next entry slides into that place.
	for (size_t i = 0; i < list.size();) {
		if (list[i]->mStatus.load() != 0) {
			if (list[i]->mThread.joinable())
				list[i]->mThread.join();
			list.erase(list.begin() + std::ptrdiff_t(i));
		} else {
			++i;
		}
	}
}

bool IsHttpUrl(std::string const& url)
{
	return url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0;
}

uint32_t SettingMs(char const* key, uint32_t fallback)
{
	str const text = TPlatform::GetConfig(key, "");
	if (text.length() == 0)
		return fallback;
	// Zero and negative settings fall back to the default too.
	int32_t const value = text.to_int();
	return value > 0 ? uint32_t(value) : fallback;
}

void RunRequest(std::shared_ptr<THttpData> data, THttpPerform perform)
{
	THttpSink sink = [raw = data.get()](char const* bytes, size_t size) {
		size_t const held = raw->mMemory ? raw->mReply.size() : 0;
		// Subtracting keeps the check free of overflow, as the held reply never exceeds the limit:
		// with 1048000 bytes held, a chunk of 576 fits and one of 577 fails.
		if (size > TSimpleHttp::kMaxReply - held)
			return false;
		if (raw->mMemory) {
			raw->mReply.append(bytes, size);
			return true;
		}
		return qm_write(raw->mOutput.get(), bytes, size) == size;
	};
	bool ok = perform(data->mTransfer, sink, data->mAbort);
	if (data->mOutput) {
		// Close stands first so that it runs after a failed transfer too, and a failed close fails
		// the request. Publishing comes later, so status 1 means the file is already closed.
		ok = data->mOutput->Close() && ok;
		data->mOutput.reset();
	}
	data->Publish(ok ? 1 : 2);
}

} // namespace

TSimpleHttp::TSimpleHttp() = default;

TSimpleHttp::~TSimpleHttp()
{
	GiveUp();
}

void TSimpleHttp::SetBackEnd(THttpPerform perform)
{
	sPerform.store(perform);
}

uint32_t TSimpleHttp::ConnectTimeoutMs()
{
	return SettingMs("httpconnecttimeoutms", 10000);
}

uint32_t TSimpleHttp::TotalTimeoutMs()
{
	return SettingMs("httptimeoutms", 30000);
}

void TSimpleHttp::Init(char const* url, bool post, char const* outputFile)
{
	GiveUp();
	mUrl = url ? url : "";
	mPost = post;
	mOutputFile = outputFile ? outputFile : "";
	mArguments.clear();
	mFirstArgument = true;
}

std::string TSimpleHttp::EncodeValue(char const* value)
{
	static char const kEscaped[] = " \"#$%&+,/:;<=>?@[\\]^`{|}";
	static char const kHex[] = "0123456789ABCDEF";
	std::string out;
	if (!value)
		return out;
	for (char const* p = value; *p; ++p) {
		// Unsigned, so that bytes from 128 up pass through unescaped instead of turning negative.
		// "a b&c" becomes "a%20b%26c".
		unsigned char const c = static_cast<unsigned char>(*p);
		if (c >= 32 && c <= 125 && std::strchr(kEscaped, c)) {
			out += '%';
			out += kHex[c >> 4];
			out += kHex[c & 15];
		} else {
			out += char(c);
		}
	}
	return out;
}

void TSimpleHttp::AddArg(char const* name, char const* value)
{
	// Arguments a=1 and b=2 give "?a=1&b=2" for a GET and "a=1&b=2" for a POST body. The name goes
	// in unencoded.
	if (!mFirstArgument)
		mArguments += '&';
	else if (!mPost)
		mArguments += '?';
	mArguments += name ? name : "";
	mArguments += '=';
	mArguments += EncodeValue(value);
	mFirstArgument = false;
}

void TSimpleHttp::DoRequest(int)
{
	GiveUp();
	ReapGivenUp();
	auto data = std::make_shared<THttpData>();
	data->mTransfer.mPost = mPost;
	data->mTransfer.mUrl = mPost ? mUrl : mUrl + mArguments;
	if (mPost)
		data->mTransfer.mBody = mArguments;
	data->mTransfer.mUserAgent = "qmlib/Mac";
	data->mTransfer.mConnectTimeoutMs = ConnectTimeoutMs();
	data->mTransfer.mTotalTimeoutMs = TotalTimeoutMs();
	// Held before the checks below, so that their failures reach the caller through GetStatus.
	mRequest = data;

	THttpPerform const perform = sPerform.load();
	if (!perform || !IsHttpUrl(mUrl)) {
		data->Publish(2);
		return;
	}
	if (!mOutputFile.empty()) {
		// Opened here: the file layer's names are resolved on the main thread only.
		data->mMemory = false;
		data->mOutput = qm_open(mOutputFile.c_str(), kFileWriteBinary);
		if (!data->mOutput) {
			data->Publish(3);
			return;
		}
	}
	try {
		// The thread receives its own reference to the record, which keeps it alive whatever the
		// caller does.
		data->mThread = std::thread(RunRequest, data, perform);
	} catch (std::system_error const&) {
		data->mOutput.reset();
		data->Publish(2);
	}
}

int TSimpleHttp::GetStatus()
{
	return mRequest ? mRequest->mStatus.load(std::memory_order_acquire) : 2;
}

char const* TSimpleHttp::GetContents()
{
	if (!mRequest || !mRequest->mMemory || mRequest->mStatus.load(std::memory_order_acquire) != 1)
		return nullptr;
	return mRequest->mReply.c_str();
}

void TSimpleHttp::Wait(uint32_t ms)
{
	if (mRequest && mRequest->mStatus.load() == 0)
		mRequest->WaitFor(std::chrono::milliseconds(ms));
}

void TSimpleHttp::GiveUp()
{
	if (!mRequest)
		return;
	// A record whose thread is still joinable must not be destroyed, as std::thread would then
	// terminate the process; hence the join or the move to the list. The abort flag is left unset
	// here.
	std::shared_ptr<THttpData> data = std::move(mRequest);
	mRequest.reset();
	if (!data->mThread.joinable())
		return;
	if (data->mStatus.load() != 0) {
		data->mThread.join(); // it has published its status: nothing is left to wait for
		return;
	}
	std::lock_guard<std::mutex> lock(GivenUpMutex());
	GivenUpList().push_back(std::move(data));
}

size_t TSimpleHttp::GivenUpCount()
{
	std::lock_guard<std::mutex> lock(GivenUpMutex());
	return GivenUpList().size();
}

size_t TSimpleHttp::JoinGivenUp(uint32_t boundMs)
{
	std::vector<std::shared_ptr<THttpData>> list;
	{
		std::lock_guard<std::mutex> lock(GivenUpMutex());
		// Taking the list out frees the lock before the waits below.
		list.swap(GivenUpList());
	}
	for (auto& data : list)
		data->mAbort.store(true);
	// One deadline covers all requests: of 500 ms, a first wait of 300 leaves 200 for the rest.
	auto const limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
	size_t left = 0;
	for (auto& data : list) {
		auto const now = std::chrono::steady_clock::now();
		auto const remaining = limit > now
			? std::chrono::duration_cast<std::chrono::milliseconds>(limit - now)
			: std::chrono::milliseconds(0);
		if (data->mStatus.load() != 0 || data->WaitFor(remaining)) {
			data->mThread.join();
		} else {
			// The worker holds its own reference and frees the record when it ends.
			data->mThread.detach();
			++left;
		}
	}
	return left;
}
