/*
 * Sends medals to a hiscore server, reads its replies, and keeps users, scores and medals in an
 * encrypted local file. The constructor makes the cipher and then loads the saved data, the
 * settings and the server address. A submission builds an XML document, encrypts it and starts an
 * HTTP request, whose outcome the caller polls with GetServerRequestStatus. An accepted reply
 * without medals triggers SavePreferences. The file holds the encrypted text followed by one
 * encrypted checksum block, and loading takes it apart in the same layout.
 */
#include "online/hiscores.h"

#include <algorithm>
#include <cstring>

#include "app/platform.h"
#include "base/debug.h"
#include "crypto/encrypt.h"
#include "files/file.h"
#include "online/metrics.h"
#include "online/simplehttp.h"
#include "xml/xmlnode.h"

// All state sits behind mData, so the submission, reply and file methods share one cipher, one
// HTTP object and the same tables.
struct TQmHiscoresData {
	str mGameHandle;
	str mEncryptionKey;
	str mLanguage = "en";
	str mPlayerKey; // the remembered user's key: always empty here
	TSimpleHttp mHttp;
	str mServerAddress;
	str mLastMessage;
	str mReply;
	std::map<str, TQmHiscoreTable> mScoreTables;
	std::map<str, TQmMedalsTable> mMedalTables;
	std::map<str, TQmHiscoreUserInfo> mUsers;
	str mDefaultError;
	std::unique_ptr<TEncrypt> mCipher;
	bool mSavingEnabled = false;
};

namespace {

constexpr char kDeclaration[] = "<?xml version=\"1.0\"?>\n";
constexpr size_t kBlock = 8;
constexpr size_t kMaxServerLine = 511;

// Any number from 1 up counts as set, so "2" is true as well.
bool AttributeFlag(TXmlNode const* node, char const* name)
{
	return node->GetAttribute(name).to_int() >= 1;
}

// Cuts the text to fit and always ends it with a zero byte: "Connection" in a buffer of 8 becomes
// "Connect". A null buffer or a size below 1 is left alone.
void CopyMessage(char* buffer, int size, str const& text)
{
	if (!buffer || size < 1)
		return;
	size_t const n = std::min(size_t(size - 1), size_t(text.length()));
	std::memcpy(buffer, text.c_str(), n);
	buffer[n] = 0;
}

// For " abc\r\n" start is 1 and end is 3, so three characters are kept. Text of nothing but blanks
// gives an empty str.
str Trimmed(std::string text)
{
	size_t const start = text.find_first_not_of(" \t\r\n");
	if (start == std::string::npos)
		return str();
	size_t const end = text.find_last_not_of(" \t\r\n");
	return str(text.substr(start, end - start + 1).c_str());
}

// The comparison is case-sensitive, so a scheme in capitals is refused.
bool IsHiscoreHttpUrl(str const& url)
{
	std::string const text = url.c_str();
	return text.compare(0, 7, "http://") == 0 || text.compare(0, 8, "https://") == 0;
}

} // namespace

TQmHiscores::TQmHiscores(bool savingEnabled) : mData(std::make_unique<TQmHiscoresData>())
{
	str const key = TEncrypt::GetConfiguredKeyText();
	if (key.length() == 0)
		WriteDbg("ERROR: No encryption key set before TQmHiscores construction!");
	mData->mEncryptionKey = key;
	mData->mSavingEnabled = savingEnabled;
	// The cipher has to exist before LoadPreferences below, which deciphers the saved file with
	// it.
	mData->mCipher = std::make_unique<TEncrypt>(key);

	std::string const site = TPlatform::GetConfig("hiscoresite", "").c_str();
	if (IsValidSite(site))
		mData->mServerAddress = str(("https://" + site + "/go/hiscore").c_str());
	// The game's name stands in when no handle is configured.
	mData->mGameHandle = TPlatform::GetConfig(TPlatform::kQMGameHandle, "");
	if (mData->mGameHandle.length() == 0)
		mData->mGameHandle = TPlatform::GetConfig(TPlatform::kGameName, "");
	mData->mLanguage = "en";
	LoadPreferences();
	LoadSettings();
	// Comes after the address built from "hiscoresite", so a usable line in the server file
	// replaces that one.
	LoadServerAddress();
}

// Defined here because the unique_ptr must see the complete TQmHiscoresData to delete it.
TQmHiscores::~TQmHiscores() = default;

str const& TQmHiscores::GetServerAddress() const { return mData->mServerAddress; }
str const& TQmHiscores::GetLanguage() const { return mData->mLanguage; }
str const& TQmHiscores::GetDefaultError() const { return mData->mDefaultError; }
str const& TQmHiscores::GetGameHandle() const { return mData->mGameHandle; }
str const& TQmHiscores::GetLastMessage() const { return mData->mLastMessage; }
// These three give out the live maps: what a caller changes in them goes into the next
// SavePreferences.
std::map<str, TQmHiscoreUserInfo>& TQmHiscores::Users() { return mData->mUsers; }
std::map<str, TQmHiscoreTable>& TQmHiscores::ScoreTables() { return mData->mScoreTables; }
std::map<str, TQmMedalsTable>& TQmHiscores::MedalTables() { return mData->mMedalTables; }
TSimpleHttp& TQmHiscores::GetHttp() { return mData->mHttp; }

// A file that is missing or has no "hiscore" element shows up as a null child; the language then
// stays as it was and the default error is empty.
void TQmHiscores::LoadSettings()
{
	mData->mDefaultError = str();
	TXmlNode root;
	root.ParseFile("::hiscore.xml");
	TXmlNode const* hiscore = root.GetChild("hiscore");
	if (!hiscore)
		return;
	if (TXmlNode const* language = hiscore->GetChild("language"))
		mData->mLanguage = language->GetContent();
	if (TXmlNode const* error = hiscore->GetChild("defaulterror"))
		mData->mDefaultError = error->GetContent();
}

void TQmHiscores::LoadServerAddress()
{
	TFileHandle file = qm_open("::hiscoreserver.txt", kFileReadBinary);
	if (!file)
		return;
	std::string line;
	int c;
	// Reads one line, stopping after a newline, at the end of the file or at 511 characters.
	while (line.size() < kMaxServerLine && (c = qm_getc(file.get())) >= 0) {
		line += char(c);
		if (c == '\n')
			break;
	}
	str const address = Trimmed(line);
	// A refused line leaves the address set by the constructor in place.
	if (!IsHiscoreHttpUrl(address)) {
		WriteDbgWarning("HiScores: hiscoreserver.txt does not hold an http or https address; "
			"it is ignored");
		return;
	}
	mData->mServerAddress = address;
}

// Checks the name and entries, then hands over to SubmitMedalsToServer, whose result it returns.
bool TQmHiscores::SubmitMedals(char const* entries, str name, str password, bool remember)
{
	if (!SafeString(name)) {
		WriteDbg("ERROR -------- ERROR -------- Invalid User name %s", name.c_str());
		return false;
	}
	if (!entries)
		return false;
	return SubmitMedalsToServer(entries, name.c_str(), password.c_str(), remember);
}

// True means that the request was handed to the HTTP object, not that the server accepted it;
// GetServerRequestStatus tells that later.
bool TQmHiscores::SubmitMedalsToServer(char const* entries, char const* name, char const* password,
	bool remember)
{
	if (name && !SafeString(name)) {
		WriteDbg("ERROR -------- ERROR -------- Invalid User name %s", name);
		return false;
	}
	if (!entries || !name || !password)
		return false;
	TSimpleHttp& http = mData->mHttp;
	http.Init(mData->mServerAddress.c_str(), true, nullptr);
	http.AddArg("lang", mData->mLanguage.c_str());
	http.AddArg("ver", "1.0");
	http.AddArg("game", mData->mGameHandle.c_str());
	http.AddArg("action", "medals");

	TXmlNode medals("medals");
	medals.SetAttribute("name", name);
	medals.SetAttribute("password", password);
	if (mData->mGameHandle.length() > 0)
		medals.SetAttribute("game", mData->mGameHandle.c_str());
	std::string element = medals.AsString().c_str();
	// The closing tag is cut off so that the caller's entries can follow the opening tag, and it
	// is put back after them. The entries go in unchanged, so they must be well-formed XML
	// themselves.
	size_t const end = element.rfind("</medals>");
	if (end != std::string::npos)
		element.erase(end);
	std::string const document = kDeclaration + element + entries + "</medals>";

	// A call without an output buffer asks for the size needed; the second call does the work and
	// returns 0 on success.
	uint32_t const needed = mData->mCipher->EncryptBinary(document.data(), uint32_t(document.size()),
		nullptr, 0, true);
	// The extra zeroed byte ends the text, which is passed on as a C string. If encryption fails,
	// the argument is an empty string.
	std::vector<char> cipherText(needed + 1, 0);
	if (needed == 0 || mData->mCipher->EncryptBinary(document.data(), uint32_t(document.size()),
			cipherText.data(), needed, true) != 0)
		cipherText.assign(1, 0);
	http.AddArg("medals", cipherText.data());
	http.DoRequest(1);

	// The remembered user changes as soon as the request is made, before the reply is known. It is
	// changed in memory here; the file is written by SavePreferences.
	if (remember) {
		TQmHiscoreUserInfo& user = mData->mUsers[mData->mPlayerKey];
		user.mPlayer = mData->mPlayerKey;
		user.mName = name;
		user.mPassword = password;
	} else {
		mData->mUsers.erase(mData->mPlayerKey);
	}
	return true;
}

// Meant to be polled: kRunning until the HTTP status leaves 0. The message is filled on failure
// only, and flag is written on success only.
int TQmHiscores::GetServerRequestStatus(char* message, unsigned int size, bool* flag)
{
	int const status = mData->mHttp.GetStatus();
	if (status == 0)
		return kRunning;
	if (status != 1) {
		FillInErrorMessage(message, int(size), mData->mDefaultError, str());
		return kFailed;
	}
	mData->mReply = mData->mHttp.GetContents();
	if (ParseReturnForErrors(mData->mReply.c_str())) {
		TXmlNode root;
		root.ParseString(mData->mReply.c_str());
		TXmlNode const* hiscore = root.GetChild("hiscore");
		bool const hasMedals = hiscore && hiscore->GetChild("medals");
		bool const hasScore = hiscore && hiscore->GetChild("score");
		if (!hasMedals)
			SavePreferences();
		// True for a reply with a score and no medals.
		if (flag)
			*flag = !hasMedals && hasScore;
		return kDone;
	}
	FillInErrorMessage(message, int(size), mData->mDefaultError, mData->mLastMessage);
	// Refused credentials are forgotten, so they are no longer among the users that a later save
	// writes.
	if (mData->mReply.find(str("hiscore.error.invalidUsernameOrPassword")) != str::kNotFound)
		mData->mUsers.erase(mData->mPlayerKey);
	return kFailed;
}

// True means the reply is a hiscore document with neither a message nor a protocol error. The last
// message is cleared first, so it never comes from an earlier reply.
bool TQmHiscores::ParseReturnForErrors(char const* reply)
{
	mData->mLastMessage = str();
	TXmlNode root;
	root.ParseString(reply ? reply : "");
	TXmlNode const* hiscore = root.GetChild("hiscore");
	if (!hiscore) {
		WriteDbg("HiScore XML parsing error!");
		return false;
	}
	bool refused = false;
	if (TXmlNode const* message = hiscore->GetChild("message")) {
		mData->mLastMessage = message->GetContent();
		WriteDbg("HiScore User Message: %s", mData->mLastMessage.c_str());
		refused = true;
	}
	if (TXmlNode const* error = hiscore->GetChild("protocolError")) {
		str const text = error->GetContent();
		WriteDbg("HiScore Protocol Error: %s", text.c_str());
		// A protocol error refuses the reply in any case, but its text replaces the user message
		// only when "hiscoreverbose" is "1".
		if (TPlatform::GetConfig("hiscoreverbose", "") == str("1") && text.length() > 0)
			mData->mLastMessage = text;
		refused = true;
	}
	return !refused;
}

// The server's message comes first, then the configured default, then kNoConnection, so the buffer
// gets some text even without a reply.
void FillInErrorMessage(char* buffer, int size, str defaultError, str message)
{
	if (message.length() > 0)
		CopyMessage(buffer, size, message);
	else if (defaultError.length() > 0)
		CopyMessage(buffer, size, defaultError);
	else
		CopyMessage(buffer, size, TQmHiscores::kNoConnection);
}

// Every fourth byte is XORed into the same lane, and lane 0 becomes the lowest byte. Bytes 1, 2,
// 3, 4, 5 give lanes 4, 2, 3, 4, so the result is 0x04030204 on any machine.
uint32_t TQmHiscores::Checksum(unsigned char const* bytes, size_t size)
{
	uint8_t lanes[4] = {0, 0, 0, 0};
	for (size_t i = 0; i < size; ++i)
		lanes[i % 4] ^= bytes[i];
	return uint32_t(lanes[0]) | uint32_t(lanes[1]) << 8 | uint32_t(lanes[2]) << 16 |
		uint32_t(lanes[3]) << 24;
}

// Fills the maps from the saved file. A file that is missing, too large, too short or damaged
// leaves them as they are.
void TQmHiscores::LoadPreferences()
{
	TFileHandle file = qm_open(kFileName, kFileReadBinary);
	if (!file)
		return;
	qm_seek(file.get(), 0, kSeekEnd);
	int64_t const size = qm_tell(file.get());
	qm_seek(file.get(), 0, kSeekStart);
	if (size < 1)
		return;
	if (size > kMaxFileSize) {
		WriteDbgWarning("HiScores: %s is too large; ignoring saved score data.", kFileName);
		return;
	}
	std::vector<unsigned char> bytes(size_t(size), 0);
	if (qm_read(file.get(), bytes.data(), bytes.size()) != bytes.size())
		return;
	// The smallest possible content is one byte of text plus the 8-byte checksum block.
	if (bytes.size() < 9)
		return;
	// A 24-byte file has 16 bytes of encrypted text and then 8 of checksum.
	size_t const textSize = bytes.size() - kBlock;
	TEncrypt& cipher = *mData->mCipher;
	// Taken over the encrypted bytes, as in SavePreferences, so damage is found before the text is
	// deciphered.
	uint32_t const computed = Checksum(bytes.data(), textSize);
	// Only whole cipher blocks can be deciphered: any other length is damage, like a checksum
	// that does not match.
	bool matches = textSize % kBlock == 0;
	unsigned char sum[kBlock] = {};
	if (matches) {
		uint32_t const n = cipher.DecryptBinary(bytes.data() + textSize, kBlock, sum, kBlock, false);
		// Just the first four deciphered bytes carry the sum, lowest byte first.
		matches = n == 0 && cipher.GetLastOutputSize() >= 4 &&
			(uint32_t(sum[0]) | uint32_t(sum[1]) << 8 | uint32_t(sum[2]) << 16 |
				uint32_t(sum[3]) << 24) == computed;
	}
	if (!matches) {
		WriteDbg("HiScores: Checksum did not match! Ignoring saved score data.");
		return;
	}
	std::vector<char> plain(textSize + 1, 0);
	std::string text;
	if (cipher.DecryptBinary(bytes.data(), uint32_t(textSize), plain.data(), uint32_t(textSize), false) == 0) {
		uint32_t const n = cipher.GetLastOutputSize();
		// Without its terminating zero byte the text counts as empty.
		if (n > 0 && plain[n - 1] == 0)
			text = plain.data();
	}
	// Each parser goes through the whole text and picks out its own elements, so their order in
	// the file does not matter.
	ParseRememberedUserPreferences(text.c_str());
	ParseSavedLocalScores(text.c_str());
	ParseSavedMedals(text.c_str());
}

void TQmHiscores::ParseRememberedUserPreferences(char const* text)
{
	TXmlNode root;
	root.ParseString(text ? text : "");
	str name;
	TXmlNode* node = nullptr;
	root.ResetChildren();
	while (root.GetNextChild(&name, &node)) {
		if (!(name == str("user")))
			continue;
		TQmHiscoreUserInfo user;
		user.mPlayer = node->GetAttribute("player");
		user.mName = node->GetAttribute("name");
		user.mPassword = node->GetAttribute("pass");
		// Users are keyed by their player attribute; of two with the same one, the later wins.
		mData->mUsers[user.mPlayer] = user;
	}
}

void TQmHiscores::ParseSavedLocalScores(char const* text)
{
	TXmlNode root;
	root.ParseString(text ? text : "");
	str name;
	TXmlNode* node = nullptr;
	root.ResetChildren();
	while (root.GetNextChild(&name, &node)) {
		// A score table without a row is dropped, so it never replaces one already in the map.
		if (!(name == str("score")) || !node->GetChild("row"))
			continue;
		TQmHiscoreTable table;
		table.mName = node->GetAttribute("name");
		str rowName;
		TXmlNode* row = nullptr;
		node->ResetChildren();
		while (node->GetNextChild(&rowName, &row)) {
			if (!(rowName == str("row")))
				continue;
			TQmHiscoreRow entry;
			entry.mRank = row->GetAttribute("rank").to_int();
			entry.mScore = row->GetAttribute("score").to_int();
			entry.mSubmitted = AttributeFlag(row, "submit");
			entry.mGuid = row->GetAttribute("guid");
			entry.mName = row->GetAttribute("name");
			entry.mGameData = row->GetAttribute("gameData");
			entry.mServerData = row->GetAttribute("serverData");
			entry.mVersion = row->GetAttribute("version");
			table.mRows.push_back(entry);
		}
		mData->mScoreTables[table.mName] = table;
	}
}

void TQmHiscores::ParseSavedMedals(char const* text)
{
	TXmlNode root;
	root.ParseString(text ? text : "");
	str name;
	TXmlNode* node = nullptr;
	root.ResetChildren();
	while (root.GetNextChild(&name, &node)) {
		if (!(name == str("medals")))
			continue;
		str const user = node->GetAttribute("user");
		// Medals without a user have no key to be stored under and are skipped. Unlike a score
		// table, an empty medal list is kept.
		if (user.length() == 0)
			continue;
		TQmMedalsTable table;
		str medalName;
		TXmlNode* medal = nullptr;
		node->ResetChildren();
		while (node->GetNextChild(&medalName, &medal)) {
			if (!(medalName == str("medal")))
				continue;
			TQmMedalEntry entry;
			entry.mMedalName = medal->GetAttribute("medalname");
			entry.mType = medal->GetAttribute("type");
			entry.mMode = medal->GetAttribute("mode");
			entry.mGameData = medal->GetAttribute("gameData");
			entry.mSubmitted = AttributeFlag(medal, "submit");
			table.mEntries.push_back(entry);
		}
		mData->mMedalTables[user] = table;
	}
}

// Writes the user, score and medals elements side by side without a common root, because the
// parsers look for them directly among the document's top-level children.
std::string TQmHiscores::BuildPreferencesText() const
{
	std::string text = kDeclaration;
	for (auto const& [key, user] : mData->mUsers) {
		TXmlNode node("user");
		node.SetAttribute("player", user.mPlayer.c_str());
		node.SetAttribute("name", user.mName.c_str());
		node.SetAttribute("pass", user.mPassword.c_str());
		text += node.AsString().c_str();
	}
	for (auto const& [key, table] : mData->mScoreTables) {
		TXmlNode node("score");
		node.SetAttribute("name", table.mName.c_str());
		for (TQmHiscoreRow const& row : table.mRows) {
			TXmlNode* child = node.CreateChild("row");
			child->SetAttribute("rank", row.mRank);
			child->SetAttribute("score", row.mScore);
			child->SetAttribute("submit", row.mSubmitted ? 1 : 0);
			// Empty texts are left out of the row; rank, score and submit are written every time.
			std::pair<char const*, str const*> const optional[] = {{"guid", &row.mGuid},
				{"name", &row.mName}, {"gameData", &row.mGameData}, {"serverData", &row.mServerData},
				{"version", &row.mVersion}};
			for (auto const& [attribute, value] : optional)
				if (value->length() > 0)
					child->SetAttribute(attribute, value->c_str());
		}
		text += node.AsString().c_str();
	}
	for (auto const& [user, table] : mData->mMedalTables) {
		TXmlNode node("medals");
		node.SetAttribute("user", user.c_str());
		for (TQmMedalEntry const& entry : table.mEntries) {
			TXmlNode* child = node.CreateChild("medal");
			child->SetAttribute("medalname", entry.mMedalName.c_str());
			child->SetAttribute("type", entry.mType.c_str());
			child->SetAttribute("mode", entry.mMode.c_str());
			child->SetAttribute("gameData", entry.mGameData.c_str());
			child->SetAttribute("submit", entry.mSubmitted ? 1 : 0);
		}
		text += node.AsString().c_str();
	}
	return text;
}

// Everything is encrypted before the file is opened, so a failure up to that point leaves the
// earlier file untouched.
void TQmHiscores::SavePreferences()
{
	if (!mData->mSavingEnabled)
		return;
	std::string const text = BuildPreferencesText();
	TEncrypt& cipher = *mData->mCipher;
	// LoadPreferences treats text without this final zero byte as empty, so it has to be encrypted
	// along with the rest.
	uint32_t const length = uint32_t(text.size() + 1); // with its zero byte
	uint32_t const needed = cipher.EncryptBinary(text.c_str(), length, nullptr, 0, false);
	std::vector<unsigned char> block(needed, 0);
	if (needed == 0 || cipher.EncryptBinary(text.c_str(), length, block.data(), needed, false) != 0)
		return;
	uint32_t const sum = Checksum(block.data(), block.size());
	// Lowest byte first, the order in which LoadPreferences puts the sum together again.
	unsigned char const lanes[4] = {uint8_t(sum), uint8_t(sum >> 8), uint8_t(sum >> 16), uint8_t(sum >> 24)};
	unsigned char sumBlock[kBlock] = {};
	if (cipher.EncryptBinary(lanes, 4, sumBlock, kBlock, false) != 0)
		return;
	TFile file;
	if (!file.Open(kFileName, kFileWriteBinary))
		return;
	// Called before the first write, so the file's contents, remembered passwords among them,
	// follow it.
	file.MakePrivate();
	file.Write(block.data(), block.size());
	file.Write(sumBlock, kBlock);
	file.Close();
}
