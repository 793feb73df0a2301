/*
 * Turns the game's state changes into timed values and metrics records, and sends the resulting
 * file to a statistics service. SetState first checks for elapsed blocks that have come due, then
 * offers the key to the block commands; only a key they leave over is taken as a setting or a
 * plain state. mBlockMode and mCurrentBlock carry an open block from one call to the next. A block
 * looks its states up when it is written, not when they are added to it. PostMetrics stands apart
 * and works on the file alone.
 */
#include "online/metrics.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "app/platform.h"
#include "base/str.h"
#include "files/file.h"
#include "online/simplehttp.h"

namespace {

constexpr uint64_t kMillisecondsPerMinute = 60000;

bool StartsWith(std::string const& text, char const* prefix)
{
	return text.compare(0, std::strlen(prefix), prefix) == 0;
}

int64_t IntegerOf(std::string const& text)
{
	return str(text.c_str()).to_int();
}

} // namespace

TMetricsGameStateHandler::TMetricsGameStateHandler() = default;

TMetricsGameStateHandler::~TMetricsGameStateHandler()
{
	if (IsDiscarded())
		return;
	CheckElapsedTime();
	// Base plus session time is stored, so the minutes of begin-elapsed count on across runs.
	mData.SaveElapsedTime();
}

bool TMetricsGameStateHandler::SetState(char const* keyText, char const* valueText)
{
	char const* value = valueText ? valueText : "";
	// Due blocks go out first, so they show the states as they stood before this change.
	CheckElapsedTime();
	std::string const key = ProcessCommands(keyText ? keyText : "", value);
	// An empty result means a block command or a key inside an open block. An empty key ends here
	// too and is claimed.
	if (key.empty())
		return true;
	if (key == "commondatadir")
		return false;
	if (key == "userdatadir") {
		mData.SetPath(value);
		// Must follow SetPath, which derives the name of the time file read here.
		mData.LoadElapsedTime();
		mDataReady = true;
		return false;
	}
	if (key == "outputfile") {
		mData.SetOutputFile(value);
		mData.LoadElapsedTime();
		mDataReady = true;
		return false;
	}
	mData.UpdateTime(key.c_str(), value);
	mData.SetValue(key, value);
	return false;
}

char const* TMetricsGameStateHandler::GetState(char const* key, char const* value)
{
	CheckElapsedTime();
	return mData.GetTime(key, value);
}

bool TMetricsGameStateHandler::QueryRestartMode()
{
	// The answer is fixed; the query just serves as another moment to look for due blocks.
	CheckElapsedTime();
	return false;
}

bool TMetricsGameStateHandler::QueryJumpToMenu()
{
	CheckElapsedTime();
	return false;
}

bool TMetricsGameStateHandler::QueryMuteGame()
{
	CheckElapsedTime();
	return false;
}

bool TMetricsGameStateHandler::QueryPauseGame()
{
	CheckElapsedTime();
	return false;
}

void TMetricsGameStateHandler::ShutdownHandler()
{
	for (auto& [name, block] : mSessionBlocks)
		WriteStatusBlock(block, mData);
	TGameStateHandler::ShutdownHandler();
}

void TMetricsGameStateHandler::CheckElapsedTime()
{
	// Until a folder or file is named, the play time lacks its saved base and there is no output
	// name: a due block would be erased unwritten.
	if (!mDataReady)
		return;
	while (!mElapsedBlocks.empty()) {
		auto first = mElapsedBlocks.begin();
		// The map is sorted by minute, so the first block not yet due ends the search. At 125000
		// ms the quotient is 2: minute 2 is due, minute 3 waits.
		if (mData.ElapsedTime() / kMillisecondsPerMinute < first->first)
			return;
		// A block still being filled waits for its end- key: removing it now would leave the
		// add- commands writing into a freed block.
		if (&first->second == mCurrentBlock)
			return;
		WriteStatusBlock(first->second, mData);
		mElapsedBlocks.erase(first);
	}
}

void TMetricsGameStateHandler::WriteError(std::string message)
{
	mData.Write("TPreviskHandlerError", {std::move(message)});
}

std::string TMetricsGameStateHandler::ProcessCommands(std::string const& key, char const* value)
{
	std::string rest;
	switch (mBlockMode) {
	case kNoBlock: rest = ProcessNoBlock(key, value); break;
	case kNullBlock: rest = ProcessNullBlock(key); break;
	default: rest = ProcessBlock(key, value); break;
	}
	return mBlockMode == kNoBlock ? rest : std::string();
}

std::string TMetricsGameStateHandler::ProcessNoBlock(std::string const& key, char const* value)
{
	if (key == "begin-status") {
		mBlockMode = kStatusBlock;
		mOpenStatusBlock = std::make_unique<TStatusBlock>(value);
		mCurrentBlock = mOpenStatusBlock.get();
		return std::string();
	}
	if (key == "begin-session") {
		mBlockMode = kSessionBlock;
		// A known name yields the existing block, so a later begin-session adds to it. Map entries
		// do not move, which keeps mCurrentBlock valid.
		TStatusBlock& block = mSessionBlocks[value];
		block.SetName(value);
		mCurrentBlock = &block;
		return std::string();
	}
	if (StartsWith(key, "begin-elapsed")) {
		mBlockMode = kElapsedBlock;
		// "begin-elapsed" has 13 characters and the blank is the 14th, so "begin-elapsed 15" gives
		// 15. Zero stands for a missing or unusable number.
		int64_t const minute = key.size() > 14 ? IntegerOf(key.substr(14)) : 0;
		if (minute == 0) {
			WriteError("Incorrect time value in: " + key);
			// The mode stays kElapsedBlock without a target, so the add- keys that follow are
			// swallowed until end-.
			mCurrentBlock = nullptr;
		} else if (minute > 0 && uint64_t(minute) > mData.GetBasePlayTime() / kMillisecondsPerMinute) {
			// Only earlier runs decide here: a base of 600000 ms is minute 10, so minute 10 gets
			// the null block and minute 11 a real one.
			TStatusBlock& block = mElapsedBlocks[uint64_t(minute)];
			block.SetName(value);
			mCurrentBlock = &block;
		} else {
			mBlockMode = kNullBlock;
			mCurrentBlock = &mNullBlock;
		}
		return std::string();
	}
	return key;
}

std::string TMetricsGameStateHandler::ProcessBlock(std::string const& key, char const* value)
{
	if (StartsWith(key, "end-")) {
		// Any end- key closes any block, but only a status block is written now; session and
		// elapsed blocks stay in their maps.
		if (mBlockMode == kStatusBlock && mOpenStatusBlock)
			WriteStatusBlock(*mOpenStatusBlock, mData);
		mOpenStatusBlock.reset();
		mCurrentBlock = nullptr;
		mBlockMode = kNoBlock;
		return std::string();
	}
	if (!mCurrentBlock)
		return std::string();
	// Only the key or text is stored. Other keys inside a block are dropped without an error.
	if (key == "add-state")
		mCurrentBlock->AddValue(std::make_shared<TStatusValue>(value));
	else if (key == "add-timer")
		mCurrentBlock->AddValue(std::make_shared<TElapsedTimeValue>(value));
	else if (key == "add-value")
		mCurrentBlock->AddValue(std::make_shared<TConstValue>(value));
	return std::string();
}

std::string TMetricsGameStateHandler::ProcessNullBlock(std::string const& key)
{
	if (StartsWith(key, "end-")) {
		mBlockMode = kNoBlock;
		mCurrentBlock = nullptr;
	}
	return std::string();
}

void TPreviskHandler::WriteStatusBlock(TStatusBlock& block, TQmGameData& data)
{
	if (data.GetOutputName().empty())
		return;
	std::vector<std::string> values;
	block.CollectGameStateValues(data, values);
	data.Write(block.GetName(), values);
}

TGameStateHandler* PreviskHandlerFactory()
{
	// Nothing here keeps the object, so the caller takes it over.
	return new TPreviskHandler();
}

TGameStateHandler* PostMetricsHandlerFactory()
{
	return new TPostMetricsHandler();
}

bool IsValidSite(std::string const& site)
{
	size_t const colon = site.find(':');
	std::string const host = site.substr(0, colon);
	if (host.empty() || host.size() > 253)
		return false;
	// The site goes into the URL as it stands, so characters such as '/', '@' or '?' must not get
	// through.
	for (char c : host)
		if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
			    c == '.'))
			return false;
	if (colon == std::string::npos)
		return true;
	std::string const port = site.substr(colon + 1);
	// Five digits at most keep stoi within range. A second colon lands in the port text and fails
	// the digit check.
	if (port.empty() || port.size() > 5 || port[0] == '0')
		return false;
	for (char c : port)
		if (c < '0' || c > '9')
			return false;
	return std::stoi(port) <= 65535;
}

std::string ExitStatsUrl(std::string const& site)
{
	if (!IsValidSite(site))
		return std::string();
	std::string const host = site.substr(0, site.find(':'));
	bool const plain = host == "127.0.0.1" &&
		TPlatform::GetConfig("httpplainlocal", "") == str("1");
	return std::string(plain ? "http://" : "https://") + site + "/servlet/exitStats";
}

void PostMetrics()
{
	static char const kMetricsFile[] = "user:metrics.txt";
	constexpr size_t kMaxSent = 65536;
	if (!TFile::Exists(kMetricsFile))
		return;
	std::vector<char> buffer(kMaxSent + 1, 0);
	size_t count = 0;
	if (TFileHandle file = qm_open(kMetricsFile, kFileReadBinary))
		count = qm_read(file.get(), buffer.data(), kMaxSent);
	if (count == 0)
		return;
	// The extra byte in the buffer leaves room for this zero even after a full read of 65536
	// bytes.
	buffer[count] = 0;
	std::string const url = ExitStatsUrl(TPlatform::GetConfig("site", "").c_str());
	if (url.empty())
		return;

	int status = 0;
	{
		TSimpleHttp http;
		http.Init(url.c_str(), true, nullptr);
		http.AddArg("game", TPlatform::GetConfig(TPlatform::kQMGameHandle, "").c_str());
		http.AddArg("game_version", TPlatform::GetConfig(TPlatform::kGameVersion, "").c_str());
		http.AddArg("game_variant", "macintosh");
		http.AddArg("guid", TPlatform::GetConfig(TPlatform::kComputerId, "").c_str());
		http.AddArg("game_data", buffer.data());
		http.DoRequest(1);
		// The request's own time-outs end it; the bound here only guards against a back end
		// that would not.
		auto const limit = std::chrono::steady_clock::now() +
			std::chrono::milliseconds(TSimpleHttp::TotalTimeoutMs() + 5000);
		// Status 0 means still running; if the limit passes first, it stays 0 and the file is
		// kept.
		while ((status = http.GetStatus()) == 0 && std::chrono::steady_clock::now() < limit)
			http.Wait(50);
	}
	if (status == 1)
		TFile::DeleteFile(kMetricsFile);
}
