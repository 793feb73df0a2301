#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The data side of the metrics handler: the last value of every plain state, one on-timer
// per state key, the play time of all sessions ("time.dat"), and the records of the metrics
// file.
//
// Timers are milliseconds of TPlatform::Timer kept in 64 bits, each a total and, while it
// runs, the time its run began (a separate flag, so a timer started at the moment its total
// equals the clock is not taken for a stopped one).
//
// Files. The scripts name a real folder ("userdatadir") or a file name ("outputfile"); the
// plain paths are kept as given, but the files are written only through the file layer, as
// "user:" names: a folder is accepted only when it is the user folder or lies inside it
// ("user:" and "user:<sub>" are accepted as they stand). Anything else leaves the data without
// a metrics file and without a play-time file, so no record ever lands outside the user
// folder.
//
//   metrics file   appended: per record "<block>,The current date/time is: <Www Mmm dd
//                  hh:mm:ss yyyy>" LF, then ",<field>" per value, then CR LF. A field is
//                  quoted (double quotes doubled) when it holds a comma or does not begin
//                  with a digit 0-9.
//   time.dat       4 bytes: the total play time in milliseconds, unsigned 32-bit
//                  little-endian, written whole (temporary file and rename).
class TQmGameData {
public:
	TQmGameData();

	// Milliseconds of play: this session (since the data was made) plus the earlier ones.
	uint64_t ElapsedTime() const;
	// The play time of the earlier sessions from "time.dat"; left as it is when the file is
	// missing or short.
	void LoadElapsedTime();
	// Writes ElapsedTime() (at most 4294967295) to "time.dat".
	void SaveElapsedTime();

	// The data folder; the metrics file and "time.dat" go into it.
	void SetPath(std::string folder);
	// The metrics file's name inside the data folder ("/" is put in front when missing).
	void SetOutputFile(std::string name);

	// "The current date/time is: " and the local date and time, ending in a line feed.
	std::string GetTimeStamp() const;
	// Appends one record; dropped without a metrics file.
	void Write(std::string blockName, std::vector<std::string> values);
	// One record's bytes.
	static std::string FormatRecord(std::string const& blockName, std::string const& timeStamp,
		std::vector<std::string> const& values);
	// One value as a field of a record.
	static std::string FormatField(std::string const& value);

	// Applies a state change to the key's timer ("elapsed-time <key>" sets one directly).
	void UpdateTime(char const* key, char const* value);
	// For "elapsed-time <key>", the key's timer in milliseconds as "%12d" (valid until the
	// next call); any other key reports value unchanged.
	char const* GetTime(char const* key, char const* value);

	void SetValue(std::string const& key, std::string const& value) { mValues[key] = value; }
	// The recorded value; empty when never recorded.
	std::string GetValue(std::string const& key) const;
	// The key's total on-time now, in milliseconds; 0 without a timer.
	int64_t GetTimerTotal(std::string const& key) const;
	bool HasTimer(std::string const& key) const { return mTimers.count(key) != 0; }

	uint64_t GetBasePlayTime() const { return mBasePlayTime; }
	// The paths as the scripts' names make them, and the logical names the files are written
	// under (empty when there is none).
	std::string const& GetOutputPath() const { return mOutputPath; }
	std::string const& GetTimeFilePath() const { return mTimeFilePath; }
	std::string const& GetOutputName() const { return mOutputName; }
	std::string const& GetTimeFileName() const { return mTimeFileName; }

	// Test seam: the wall clock of the time stamps (seconds since 1970); null restores the
	// system clock. The time stamp is in local time (the TZ of the process).
	using TWallClock = time_t (*)();
	static void SetWallClock(TWallClock clock);

private:
	static int64_t Now();
	void UpdateNames();

	std::map<std::string, std::string> mValues;
	struct TTimer {
		int64_t mTotal = 0;   // milliseconds before the current run
		bool mRunning = false;
		int64_t mSince = 0;   // start of the current run
		int64_t At(int64_t now) const { return mTotal + (mRunning ? now - mSince : 0); }
	};
	std::map<std::string, TTimer> mTimers;
	int64_t mStartTime = 0;
	uint64_t mBasePlayTime = 0;
	std::string mDataFolder;
	std::string mOutputFileName = "/metrics.txt";
	std::string mOutputPath;
	std::string mTimeFilePath;
	// The logical folder ("user:" or "user:<sub>/") the data folder maps onto; empty when
	// none is accepted.
	std::string mLogicalFolder;
	bool mFolderGiven = false;
	std::string mOutputName;
	std::string mTimeFileName;
	char mTimeText[32] = {};
};

// What a field of a status block shows.
class TGameStateValue {
public:
	virtual ~TGameStateValue() = default;
	virtual std::string GetValue(TQmGameData const& data) const = 0;
};

// The value recorded for a state key.
class TStatusValue : public TGameStateValue {
public:
	explicit TStatusValue(std::string key) : mKey(std::move(key)) {}
	std::string GetValue(TQmGameData const& data) const override;

private:
	std::string mKey;
};

// A state key's on-time in milliseconds.
class TElapsedTimeValue : public TGameStateValue {
public:
	explicit TElapsedTimeValue(std::string key) : mKey(std::move(key)) {}
	std::string GetValue(TQmGameData const& data) const override;

private:
	std::string mKey;
};

// A fixed text.
class TConstValue : public TGameStateValue {
public:
	explicit TConstValue(std::string text) : mText(std::move(text)) {}
	std::string GetValue(TQmGameData const&) const override { return mText; }

private:
	std::string mText;
};

// A named list of values, written as one record. Copies share the value objects.
class TStatusBlock {
public:
	explicit TStatusBlock(std::string name = std::string()) : mName(std::move(name)) {}
	virtual ~TStatusBlock() = default;

	void SetName(std::string const& name) { mName = name; }
	std::string const& GetName() const { return mName; }
	void AddValue(std::shared_ptr<TGameStateValue> value) { mValues.push_back(std::move(value)); }
	size_t GetValueCount() const { return mValues.size(); }
	// Appends each value's text, in the order they were added.
	void CollectGameStateValues(TQmGameData const& data, std::vector<std::string>& out) const;

private:
	std::string mName;
	std::vector<std::shared_ptr<TGameStateValue>> mValues;
};
