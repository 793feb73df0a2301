#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "online/gamestatehandler.h"
#include "online/metricsdata.h"

// Usage metrics: a state handler that records the game's states and reads a small command
// language sent as state keys, by which scripts define status blocks, named records of chosen
// values appended to the metrics file:
//
//   key                       when         value        effect
//   "begin-status"            no block     block name   a status block, written at its end-
//   "begin-session"           no block     block name   the session block of that name (made
//                                                       when new), written at shut-down
//   "begin-elapsed <minutes>" no block     block name   the block written once the play time
//                                                       reaches the minute; a minute already
//                                                       passed opens a null block
//   "add-state"               block open   state key    the recorded value of the state
//   "add-timer"               block open   state key    the state's on-time in milliseconds
//   "add-value"               block open   text         the text itself
//   "end-..."                 block open   -            closes the block
//   "userdatadir"             no block     folder       the data folder (metrics.txt, time.dat)
//   "outputfile"              no block     file name    the metrics file's name in the folder
//   "commondatadir"           no block     -            ignored
//
// Any other key with no block open is a plain state: recorded, never claimed. While a block is
// open every key is claimed. "elapsed-time <key>" reads a state's on-time.
class TMetricsGameStateHandler : public TGameStateHandler {
public:
	TMetricsGameStateHandler();
	// Writes the due elapsed blocks and the play time, unless the handler was discarded.
	~TMetricsGameStateHandler() override;

	bool SetState(char const* key, char const* value) override;
	char const* GetState(char const* key, char const* value) override;
	bool QueryRestartMode() override;
	bool QueryJumpToMenu() override;
	bool QueryMuteGame() override;
	bool QueryPauseGame() override;
	// Writes every session block, in name order.
	void ShutdownHandler() override;

	virtual void WriteStatusBlock(TStatusBlock& block, TQmGameData& data) = 0;

	// Writes the elapsed blocks whose minute the play time has reached, in minute order.
	void CheckElapsedTime();
	// An error record ("TPreviskHandlerError" and the message).
	void WriteError(std::string message);

	TQmGameData& GetData() { return mData; }
	int GetBlockMode() const { return mBlockMode; }
	bool IsDataReady() const { return mDataReady; }
	size_t GetElapsedBlockCount() const { return mElapsedBlocks.size(); }
	size_t GetSessionBlockCount() const { return mSessionBlocks.size(); }

private:
	enum EBlockMode { kNoBlock = 0, kSessionBlock = 1, kStatusBlock = 2, kElapsedBlock = 3, kNullBlock = 4 };

	std::string ProcessCommands(std::string const& key, char const* value);
	std::string ProcessNoBlock(std::string const& key, char const* value);
	std::string ProcessBlock(std::string const& key, char const* value);
	std::string ProcessNullBlock(std::string const& key);

	TQmGameData mData;
	int mBlockMode = kNoBlock;
	bool mDataReady = false;
	TStatusBlock* mCurrentBlock = nullptr;
	// The status block being filled (mode 2), owned until it is written.
	std::unique_ptr<TStatusBlock> mOpenStatusBlock;
	std::map<std::string, TStatusBlock> mSessionBlocks;
	std::map<uint64_t, TStatusBlock> mElapsedBlocks;
	TStatusBlock mNullBlock;
};

// Writes each block as one record of the metrics file.
class TPreviskHandler : public TMetricsGameStateHandler {
public:
	void WriteStatusBlock(TStatusBlock& block, TQmGameData& data) override;
	char const* GetTypeName() const override { return "TPreviskHandler"; }
};

// The same handler, registered when the metrics file is posted at exit.
class TPostMetricsHandler : public TPreviskHandler {
public:
	char const* GetTypeName() const override { return "TPostMetricsHandler"; }
};

// A new handler for the early-preview metrics ("previsk" setting).
TGameStateHandler* PreviskHandlerFactory();
// A new handler whose data is posted at exit ("postmetrics" setting).
TGameStateHandler* PostMetricsHandlerFactory();

// Posts "user:metrics.txt" (at most its first 65536 bytes) to the statistics service named by
// the "site" setting (host[:port]; none set: nothing is posted) and deletes the file once the
// post has gone through; anything else leaves it for a later exit. Waits for the request
// within the HTTP time-outs. Shows and logs nothing.
void PostMetrics();

// The statistics service's address for a "site" value: "https://<site>/servlet/exitStats";
// empty when the value is not host[:port]. With the "httpplainlocal" setting at 1, a site
// on 127.0.0.1 is reached over plain http (for tests against a local server).
std::string ExitStatsUrl(std::string const& site);
// Whether the text is host[:port]: a host of letters, digits, '-' and '.', and a port of
// 1 to 65535.
bool IsValidSite(std::string const& site);
