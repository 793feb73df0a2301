/*
 * Holds the recorded state values, a timer per state and the total play time, and appends records
 * to the metrics file. SetPath and SetOutputFile both end in UpdateNames, which derives the names
 * used for opening files; an empty name turns the matching reads and writes off. Timers and play
 * time share the clock of Now(), while record stamps use the wall clock. Blocks gather their
 * values through CollectGameStateValues, and Write turns such a list into one record.
 */
#include "online/metricsdata.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/debug.h"
#include "base/str.h"
#include "base/timesource.h"
#include "files/file.h"

namespace {

constexpr char kElapsedTimePrefix[] = "elapsed-time";
constexpr size_t kElapsedTimePrefixLength = sizeof kElapsedTimePrefix - 1;
constexpr char kTimeFileName[] = "time.dat";

// Shared by all objects; null selects the system time.
TQmGameData::TWallClock sWallClock = nullptr;

bool DataStartsWith(std::string const& text, char const* prefix)
{
	return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The state key named by "elapsed-time" keys: the text from the 14th character on (the
// 13th, normally a blank, is skipped).
std::string TimerKeyOf(std::string const& key)
{
	return key.size() > kElapsedTimePrefixLength + 1 ? key.substr(kElapsedTimePrefixLength + 1)
		: std::string();
}

bool HasDotDotSegment(std::string const& path)
{
	size_t start = 0;
	// The bound includes the size itself, so an empty path or tail still gets its turn. Only whole
	// segments match: "a/../b" does, "a..b" does not.
	while (start <= path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string::npos)
			end = path.size();
		if (path.compare(start, end - start, "..") == 0)
			return true;
		start = end + 1;
	}
	return false;
}

// The logical folder ("user:" or "user:<sub>/") a data folder maps onto; empty when the
// folder is not the user folder nor inside it.
std::string MapToUserFolder(std::string folder)
{
	// Stops at one character so that the root folder "/" survives.
	while (folder.size() > 1 && folder.back() == '/')
		folder.pop_back();
	if (DataStartsWith(folder, "user:")) {
		std::string rest = folder.substr(5);
		while (!rest.empty() && rest.back() == '/')
			rest.pop_back();
		if (rest.empty())
			return "user:";
		if (rest[0] == '/' || HasDotDotSegment(rest))
			return std::string();
		return "user:" + rest + "/";
	}
	std::string const user = TFile::mUserDir.c_str();
	if (user.empty() || folder.empty() || folder[0] != '/')
		return std::string();
	namespace fs = std::filesystem;
	// Works on the text of the paths alone, so the folder need not exist. With the user folder
	// "/u/data", "/u/data/x/../m" becomes "m" and then "user:m/", while "/u/other" becomes
	// "../other" and is refused below.
	fs::path const relative =
		fs::path(folder).lexically_normal().lexically_relative(fs::path(user).lexically_normal());
	if (relative.empty())
		return std::string();
	std::string rest = relative.generic_string();
	while (!rest.empty() && rest.back() == '/')
		rest.pop_back();
	if (rest == "." || rest.empty())
		return "user:";
	if (rest[0] == '/' || HasDotDotSegment(rest))
		return std::string();
	return "user:" + rest + "/";
}

} // namespace

TQmGameData::TQmGameData() : mStartTime(Now()) {}

int64_t TQmGameData::Now()
{
	return int64_t(TTimeSource::ProgramMilliseconds());
}

void TQmGameData::SetWallClock(TWallClock clock)
{
	sWallClock = clock;
}

uint64_t TQmGameData::ElapsedTime() const
{
	// With a base of 120000, a start at 5000 and a clock at 65000, the total is 180000 ms. A clock
	// behind the start counts as no session time.
	int64_t const session = Now() - mStartTime;
	return mBasePlayTime + uint64_t(session > 0 ? session : 0);
}

void TQmGameData::LoadElapsedTime()
{
	if (mTimeFileName.empty())
		return;
	TFileHandle file = qm_open(mTimeFileName.c_str(), kFileReadBinary);
	if (!file)
		return;
	unsigned char bytes[4];
	// A short file leaves the base as it was.
	if (qm_read(file.get(), bytes, sizeof bytes) != sizeof bytes)
		return;
	// Lowest byte first, whatever the machine's byte order: 60 EA 00 00 in hex is 60000 ms.
	// SaveElapsedTime writes the same layout.
	mBasePlayTime = uint64_t(bytes[0]) | uint64_t(bytes[1]) << 8 | uint64_t(bytes[2]) << 16 |
		uint64_t(bytes[3]) << 24;
}

void TQmGameData::SaveElapsedTime()
{
	if (mTimeFileName.empty())
		return;
	uint64_t total = ElapsedTime();
	// Four bytes hold about 49.7 days; a longer total stays at the maximum instead of wrapping
	// round to a small one.
	uint32_t const value = total > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(total);
	unsigned char const bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
		uint8_t(value >> 24)};
	TFileHandle file = qm_open(mTimeFileName.c_str(), kFileWriteBinary);
	if (!file)
		return;
	qm_write(file.get(), bytes, sizeof bytes);
	file->Close();
}

void TQmGameData::SetPath(std::string folder)
{
	mDataFolder = std::move(folder);
	mFolderGiven = true;
	mLogicalFolder = MapToUserFolder(mDataFolder);
	if (mLogicalFolder.empty())
		WriteDbgWarning("Metrics: the data folder %s is not inside the user folder; no metrics "
			"are written there", mDataFolder.c_str());
	UpdateNames();
}

void TQmGameData::SetOutputFile(std::string name)
{
	// UpdateNames relies on this leading slash: it joins folder and name directly and cuts the
	// first character off again. An empty name becomes "/", which leaves no output file.
	if (name.empty() || name[0] != '/')
		name.insert(name.begin(), '/');
	mOutputFileName = std::move(name);
	UpdateNames();
}

void TQmGameData::UpdateNames()
{
	mOutputPath = mDataFolder + mOutputFileName;
	mTimeFilePath = mFolderGiven ? mDataFolder + "/" + kTimeFileName : std::string();
	// Without a folder the name alone would be a file in the root folder: never written.
	bool const usable = mFolderGiven && !mLogicalFolder.empty();
	std::string const file = mOutputFileName.substr(1);
	// The folder "user:m" with "/stats.txt" gives "user:m/stats.txt". A refused file name stops
	// the records only; the play time is still saved.
	mOutputName = usable && !file.empty() && !HasDotDotSegment(file) ? mLogicalFolder + file
		: std::string();
	mTimeFileName = usable ? mLogicalFolder + kTimeFileName : std::string();
}

std::string TQmGameData::GetTimeStamp() const
{
	static char const* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
	static char const* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug",
		"Sep", "Oct", "Nov", "Dec"};
	time_t const now = sWallClock ? sWallClock() : time(nullptr);
	struct tm local {};
	if (!localtime_r(&now, &local))
		return "The current date/time is: \n";
	char text[96];
	// The text ends in a line feed, so inside a record the values start on a new line, after a
	// comma.
	std::snprintf(text, sizeof text, "The current date/time is: %s %s%3d %02d:%02d:%02d %d\n",
		kDays[unsigned(local.tm_wday) % 7], kMonths[unsigned(local.tm_mon) % 12], local.tm_mday,
		local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
	return text;
}

std::string TQmGameData::FormatField(std::string const& value)
{
	std::string doubled;
	doubled.reserve(value.size() + 2);
	for (char c : value) {
		doubled += c;
		if (c == '"')
			doubled += '"';
	}
	// Text that starts with a digit and has no comma stays bare: 15 is written as 15, but 1,5 as
	// "1,5" and -5 as "-5". An empty value becomes a pair of quotes.
	bool const bare = !value.empty() && value[0] >= '0' && value[0] <= '9' &&
		value.find(',') == std::string::npos;
	return bare ? doubled : "\"" + doubled + "\"";
}

std::string TQmGameData::FormatRecord(std::string const& blockName, std::string const& timeStamp,
	std::vector<std::string> const& values)
{
	// Name and stamp go in as they are; only the values pass through FormatField.
	std::string record = blockName + "," + timeStamp;
	for (std::string const& value : values)
		record += "," + FormatField(value);
	record += "\r\n";
	return record;
}

void TQmGameData::Write(std::string blockName, std::vector<std::string> values)
{
	if (mOutputName.empty())
		return;
	std::string const record = FormatRecord(blockName, GetTimeStamp(), values);
	// Appending keeps the records of earlier runs that are still in the file.
	TFileHandle file = qm_open(mOutputName.c_str(), kFileAppendBinary);
	if (!file)
		return;
	qm_write(file.get(), record.data(), record.size());
}

void TQmGameData::UpdateTime(char const* key, char const* value)
{
	std::string const name = key ? key : "";
	std::string const text = value ? value : "";
	int64_t const now = Now();
	TTimer& timer = mTimers[name];
	if (DataStartsWith(name, kElapsedTimePrefix)) {
		int64_t const set = str(text.c_str()).to_int();
		TTimer& target = mTimers[TimerKeyOf(name)];
		// A negative number is a running timer whose total is the number plus the clock.
		target.mTotal = set;
		target.mRunning = set < 0;
		// Counting from zero adds the whole clock: -5000 set at clock 65000 reads as 60000.
		target.mSince = 0;
		return;
	}
	// Only the exact text "0" stops a timer; an empty or null value starts it. On at 1000 and off
	// at 4000 adds 3000, and a second "0" adds nothing.
	if (text == "0") {
		if (timer.mRunning) {
			timer.mTotal += now - timer.mSince;
			timer.mRunning = false;
		}
	} else if (DataStartsWith(text, "restart")) {
		timer.mTotal = 0;
		timer.mRunning = true;
		timer.mSince = now;
	} else if (!timer.mRunning) {
		// A running timer is left alone, so a change from "1" to "2" loses no time.
		timer.mRunning = true;
		timer.mSince = now;
	}
}

char const* TQmGameData::GetTime(char const* key, char const* value)
{
	std::string const name = key ? key : "";
	if (!DataStartsWith(name, kElapsedTimePrefix))
		return value;
	TTimer const& timer = mTimers[TimerKeyOf(name)];
	// The text lives in the object and the next elapsed-time query overwrites it, so a caller must
	// copy what it wants to keep. 3000 is padded with eight blanks to twelve columns.
	std::snprintf(mTimeText, sizeof mTimeText, "%12lld", static_cast<long long>(timer.At(Now())));
	return mTimeText;
}

std::string TQmGameData::GetValue(std::string const& key) const
{
	auto found = mValues.find(key);
	return found == mValues.end() ? std::string() : found->second;
}

int64_t TQmGameData::GetTimerTotal(std::string const& key) const
{
	// Unlike GetTime, this lookup adds no entry for an unknown key.
	auto found = mTimers.find(key);
	return found == mTimers.end() ? 0 : found->second.At(Now());
}

std::string TStatusValue::GetValue(TQmGameData const& data) const
{
	return data.GetValue(mKey);
}

std::string TElapsedTimeValue::GetValue(TQmGameData const& data) const
{
	return std::to_string(data.GetTimerTotal(mKey));
}

void TStatusBlock::CollectGameStateValues(TQmGameData const& data, std::vector<std::string>& out) const
{
	// Values follow the order of the add- commands and are appended; the list is not cleared
	// first.
	for (auto const& value : mValues)
		out.push_back(value->GetValue(data));
}
