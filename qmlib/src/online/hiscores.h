#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/safestring.h"
#include "base/str.h"

class TEncrypt;
class TSimpleHttp;

// A remembered account of the high-score service.
struct TQmHiscoreUserInfo {
	str mPlayer;
	str mName;
	str mPassword;
};

struct TQmHiscoreRow {
	int mRank = 0;
	int mScore = 0;
	str mName;
	str mGameData;
	str mServerData;
	str mVersion;
	bool mSubmitted = false;
	str mGuid;
};

// A local score table, carried over unchanged.
struct TQmHiscoreTable {
	str mName;
	std::vector<TQmHiscoreRow> mRows;
};

struct TQmMedalEntry {
	str mMedalName;
	str mType;
	str mMode;
	str mGameData;
	bool mSubmitted = false;
};

// The medals of one user, in file order.
struct TQmMedalsTable {
	std::vector<TQmMedalEntry> mEntries;
};

struct TQmHiscoresData;

// The client of the online high-score and medal service, and the keeper of the local file
// "user:hiscore.dat".
//
// Settings: the service's address is "https://<hiscoresite>/go/hiscore" when the setting
// "hiscoresite" holds host[:port] (none by default: nothing can be sent), replaced by the first
// line of "hiscoreserver.txt" in the resources folder when that is an http:// or https:// URL
// (trimmed). "hiscore.xml" in the resources folder may give <hiscore><language> and
// <defaulterror>. "hiscoreverbose" at 1 shows the service's protocol errors.
//
// "user:hiscore.dat": the plain text below with a zero byte after it, enciphered (TEncrypt,
// binary, 8-byte blocks with 1-8 padding bytes), then 8 bytes: the four checksum bytes
// enciphered. The checksum XORs each enciphered text byte into lane (position mod 4).
//   <?xml version="1.0"?>
//   <user player=".." name=".." pass=".."/>                one per remembered user
//   <score name=".."><row rank score submit [guid name gameData serverData version]/></score>
//   <medals user=".."><medal medalname type mode gameData submit/></medals>
// The password is kept only for a user who asked to be remembered. The file is written whole
// (temporary file and rename) and readable by its owner only. A file of a length the cipher
// cannot have reads as a checksum mismatch; larger than kMaxFileSize it is ignored.
class TQmHiscores {
public:
	// Answers of GetServerRequestStatus.
	enum { kDone = 0, kRunning = 1, kFailed = 2 };
	static constexpr long kMaxFileSize = 4 * 1024 * 1024;
	static constexpr char const kFileName[] = "user:hiscore.dat";
	static constexpr char const kNoConnection[] = "Unable to connect to server. Please try again later.";

	explicit TQmHiscores(bool savingEnabled);
	~TQmHiscores();
	TQmHiscores(TQmHiscores const&) = delete;
	TQmHiscores& operator=(TQmHiscores const&) = delete;

	// Starts sending the medal entries (XML text placed inside the medal document); false when
	// the user name is refused or the entries are null.
	bool SubmitMedals(char const* entries, str name, str password, bool remember);
	// 1 while the request runs; 0 when the service accepted it (the flag, when given, says
	// whether the reply held a score); 2 with a message for the user in the buffer.
	int GetServerRequestStatus(char* message, unsigned int size, bool* flag);

	void LoadPreferences();
	void SavePreferences();
	void ParseRememberedUserPreferences(char const* text);
	void ParseSavedLocalScores(char const* text);
	void ParseSavedMedals(char const* text);
	// True when the reply is accepted; sets the last message otherwise.
	bool ParseReturnForErrors(char const* reply);

	// The plain text the local file holds for the current maps.
	std::string BuildPreferencesText() const;
	// The checksum of the enciphered text block, lane 0 lowest.
	static uint32_t Checksum(unsigned char const* bytes, size_t size);

	str const& GetServerAddress() const;
	str const& GetLanguage() const;
	str const& GetDefaultError() const;
	str const& GetGameHandle() const;
	str const& GetLastMessage() const;
	std::map<str, TQmHiscoreUserInfo>& Users();
	std::map<str, TQmHiscoreTable>& ScoreTables();
	std::map<str, TQmMedalsTable>& MedalTables();
	TSimpleHttp& GetHttp();

private:
	bool SubmitMedalsToServer(char const* entries, char const* name, char const* password, bool remember);
	void LoadSettings();
	void LoadServerAddress();

	std::unique_ptr<TQmHiscoresData> mData;
};

// Copies the text for a failure into the buffer (at most size - 1 bytes and a zero byte): the
// message when not empty, else the default error, else the built-in text.
void FillInErrorMessage(char* buffer, int size, str defaultError, str message);
