#pragma once

// Helpers of the XML and settings-file tests: a compact picture of a parsed tree, a
// capture of debug lines, "ZXML" blocks that may lie about their lengths, and a temporary
// resources folder.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/file.h"
#include "xml/xmlnode.h"
#include "base/debug.h"

namespace xmltest {

// A compact picture of a tree: name(attributes)'content'[children], quoted values in
// double quotes.
inline std::string Dump(TXmlNode* node)
{
	std::string out = node->GetName().c_str();
	auto const& attributes = node->GetAttributes();
	if (!attributes.empty()) {
		out += "(";
		for (size_t i = 0; i < attributes.size(); ++i) {
			if (i)
				out += ",";
			out += attributes[i].mName.c_str();
			out += "=";
			std::string value = attributes[i].mValue.c_str();
			out += attributes[i].mQuoted ? "\"" + value + "\"" : value;
		}
		out += ")";
	}
	if (node->GetContent().length())
		out += std::string("'") + node->GetContent().c_str() + "'";
	if (node->HasChildren()) {
		out += "[";
		node->ResetChildren();
		str name;
		TXmlNode* child = nullptr;
		bool first = true;
		while (node->GetNextChild(&name, &child)) {
			if (!first)
				out += " ";
			first = false;
			out += Dump(child);
		}
		out += "]";
	}
	return out;
}

// Collects debug lines for the lifetime of the object.
class TLogCapture {
public:
	TLogCapture()
	{
		SetDbgSink([this](char const* line) { mLines.push_back(line); });
	}
	~TLogCapture() { SetDbgSink({}); }
	std::vector<std::string> mLines;
};

// A "ZXML" block of the text; a length field given as 0 or more replaces the true one.
inline std::string MakeZxml(std::string const& text, int64_t compressedField = -1,
	int64_t inflatedField = -1)
{
	uLongf size = compressBound(uLong(text.size()));
	std::string packed(size, '\0');
	EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
				  reinterpret_cast<Bytef const*>(text.data()), uLong(text.size()), 9),
		Z_OK);
	packed.resize(size);
	auto le32 = [](uint32_t v) {
		std::string b(4, '\0');
		for (int i = 0; i < 4; ++i)
			b[i] = char(v >> (8 * i));
		return b;
	};
	uint32_t compressed = compressedField < 0 ? uint32_t(packed.size()) : uint32_t(compressedField);
	uint32_t inflated = inflatedField < 0 ? uint32_t(text.size()) : uint32_t(inflatedField);
	return "ZXML" + le32(compressed) + le32(inflated) + packed;
}

// Makes a fresh temporary folder the current folder, which is the resources folder of
// "::" names, and empties the resource map; undoes both at the end.
class TTempResources {
public:
	TTempResources()
	{
		mOld = std::filesystem::current_path();
		std::string pattern = (std::filesystem::temp_directory_path() / "qmxml-XXXXXX").string();
		EXPECT_NE(mkdtemp(pattern.data()), nullptr);
		mRoot = pattern;
		std::filesystem::current_path(mRoot);
		TFile::ShutDownFileSystem();
	}
	~TTempResources()
	{
		TFile::ShutDownFileSystem();
		std::filesystem::current_path(mOld);
		std::error_code ignored;
		std::filesystem::remove_all(mRoot, ignored);
	}
	TTempResources(TTempResources const&) = delete;
	TTempResources& operator=(TTempResources const&) = delete;

	// Writes a file below the folder, making its folders.
	void Put(std::string const& relative, std::string const& bytes) const
	{
		std::filesystem::path path = mRoot / relative;
		std::filesystem::create_directories(path.parent_path());
		std::ofstream(path, std::ios::binary) << bytes;
	}

	std::filesystem::path mRoot;

private:
	std::filesystem::path mOld;
};

} // namespace xmltest
