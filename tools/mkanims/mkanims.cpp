/*
 * Turns animation text into a flat little-endian byte stream in two passes. The first reads each
 * line into definitions and their frames, stopping at the first error; the second writes them out
 * once every definition is known to have frames. The output string is replaced only on success,
 * and the error string is set only on failure.
 */
#include "mkanims.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

#include "base/byteorder.h"

namespace {

struct Frame {
	std::string cell;
	double weight = 1.0;
	bool flipX = false;
	bool flipY = false;
	int32_t offsetX = 0;
	int32_t offsetY = 0;
	float angle = 0.0f;
	float scale = 1.0f;
	bool interpolate = false;
	// Written out as it stands; -1 leaves the priority to the definition.
	int32_t priority = -1;
};

struct Definition {
	std::string name;
	double time = 1.0;
	bool looping = false;
	int32_t priority = 0;
	std::vector<Frame> frames;
	// Kept only for the message about an animation without frames; it is not written out.
	int line = 0;
};

void PutInt(std::string& out, int32_t v) { AppendLE32(out, uint32_t(v)); }

// A flag takes four bytes, like an integer.
void PutBool(std::string& out, bool v) { AppendLE32(out, v ? 1u : 0u); }

void PutFloat(std::string& out, float v)
{
	// Copies the bit pattern, since a cast would convert the value to an integer and lose the
	// fraction.
	uint32_t bits;
	std::memcpy(&bits, &v, 4);
	AppendLE32(out, bits);
}

void PutDouble(std::string& out, double v)
{
	uint64_t bits;
	std::memcpy(&bits, &v, 8);
	AppendLE64(out, bits);
}

// The stored length counts the closing zero byte: "idle" is written as 5, then its four letters
// and the zero, nine bytes in all.
void PutString(std::string& out, std::string const& s)
{
	PutInt(out, int32_t(s.size() + 1));
	out += s;
	out += '\0';
}

template <typename T> bool ParseNumber(std::string const& text, T* value)
{
	char const* end = text.data() + text.size();
	auto [p, ec] = std::from_chars(text.data(), end, *value);
	// The whole text must be used up, so "12x" fails, as does "1.5" for an integer. Empty and
	// out-of-range values fail through ec.
	return ec == std::errc() && p == end;
}

// Splits "key=value"; a word without "=" has an empty value.
void SplitWord(std::string const& word, std::string* key, std::string* value)
{
	// Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c". Without one, find
	// returns npos and substr takes the whole word.
	size_t eq = word.find('=');
	*key = word.substr(0, eq);
	*value = eq == std::string::npos ? std::string() : word.substr(eq + 1);
}

} // namespace

bool AnimationTextToBinary(std::string const& text, std::string* bytes, std::string* error)
{
	std::vector<Definition> defs;
	std::istringstream lines(text);
	std::string line;
	int lineNo = 0;
	// Captures lineNo by reference, so the message names the line being read at the time of the
	// call.
	auto fail = [&](std::string const& why) {
		*error = "line " + std::to_string(lineNo) + ": " + why;
		return false;
	};
	while (std::getline(lines, line)) {
		++lineNo;
		// The comment is cut before the line is split into words, so a name cannot contain "#".
		size_t hash = line.find('#');
		if (hash != std::string::npos)
			line.erase(hash);
		std::istringstream words(line);
		std::string head;
		if (!(words >> head))
			continue;
		std::string word, key, value;
		if (head == "anim") {
			Definition def;
			def.line = lineNo;
			if (!(words >> def.name))
				return fail("anim without a name");
			// Options may come in any order, and a repeated one overwrites the earlier value. A
			// flag given a value, such as "loop=1", matches no case and is reported as unknown.
			while (words >> word) {
				SplitWord(word, &key, &value);
				bool ok = true;
				if (key == "time")
					ok = ParseNumber(value, &def.time) && def.time >= 0.0;
				else if (key == "loop" && value.empty())
					def.looping = true;
				else if (key == "priority")
					ok = ParseNumber(value, &def.priority);
				else
					return fail("unknown word \"" + word + "\"");
				if (!ok)
					return fail("bad value in \"" + word + "\"");
			}
			defs.push_back(def);
		} else if (head == "frame") {
			if (defs.empty())
				return fail("frame before the first anim");
			Frame frame;
			if (!(words >> frame.cell))
				return fail("frame without a cell name");
			while (words >> word) {
				SplitWord(word, &key, &value);
				bool ok = true;
				if (key == "weight")
					ok = ParseNumber(value, &frame.weight) && frame.weight >= 0.0;
				else if (key == "flipx" && value.empty())
					frame.flipX = true;
				else if (key == "flipy" && value.empty())
					frame.flipY = true;
				else if (key == "ox")
					ok = ParseNumber(value, &frame.offsetX);
				else if (key == "oy")
					ok = ParseNumber(value, &frame.offsetY);
				else if (key == "angle")
					ok = ParseNumber(value, &frame.angle);
				else if (key == "scale")
					ok = ParseNumber(value, &frame.scale);
				else if (key == "interp" && value.empty())
					frame.interpolate = true;
				else if (key == "priority")
					ok = ParseNumber(value, &frame.priority);
				else
					return fail("unknown word \"" + word + "\"");
				if (!ok)
					return fail("bad value in \"" + word + "\"");
			}
			// Frames join the latest definition, which is why a frame before the first anim is
			// refused above.
			defs.back().frames.push_back(frame);
		} else {
			return fail("unknown statement \"" + head + "\"");
		}
	}
	// This has to wait for the end of the text, since frames may follow an anim until the next one
	// starts.
	for (Definition const& def : defs) {
		if (def.frames.empty()) {
			// Points the message at the anim's own line instead of the last line read.
			lineNo = def.line;
			return fail("anim \"" + def.name + "\" has no frames");
		}
	}

	std::string out;
	PutInt(out, 1); // version
	// Text without statements is accepted and gives just the version and a count of 0, eight
	// bytes.
	PutInt(out, int32_t(defs.size()));
	// The stream has no field tags, so a reader depends on this exact order and on the counts and
	// string lengths; changing a field changes the format.
	for (Definition const& def : defs) {
		PutString(out, def.name);
		PutDouble(out, def.time);
		PutBool(out, def.looping);
		PutInt(out, def.priority);
		PutInt(out, int32_t(def.frames.size()));
		for (Frame const& f : def.frames) {
			PutString(out, f.cell);
			PutDouble(out, f.weight);
			PutBool(out, f.flipX);
			PutBool(out, f.flipY);
			PutInt(out, f.offsetX);
			PutInt(out, f.offsetY);
			PutFloat(out, f.angle);
			PutFloat(out, f.scale);
			PutBool(out, f.interpolate);
			PutInt(out, f.priority);
		}
	}
	*bytes = std::move(out);
	return true;
}
