// Parsing and writing one multi-megabyte document (xml_document.h) with TXmlNode and, as the
// yardstick, with pugixml.

#include <string>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "xml/xmlnode.h"
#include "xml_document.h"

namespace {

using xmlbench::Document;

void BM_TXmlNodeParse(benchmark::State& state)
{
	std::string const& doc = Document();
	for (auto _ : state) {
		TXmlNode root;
		root.ParseString(doc.data(), uint32_t(doc.size()));
		benchmark::DoNotOptimize(root.HasChildren());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
	state.counters["doc_bytes"] = double(doc.size());
}
BENCHMARK(BM_TXmlNodeParse)->Unit(benchmark::kMillisecond);

void BM_PugixmlParse(benchmark::State& state)
{
	std::string const& doc = Document();
	for (auto _ : state) {
		pugi::xml_document root;
		// Copies the text like TXmlNode does, so both pay for their own buffers.
		pugi::xml_parse_result result = root.load_buffer(doc.data(), doc.size());
		if (!result) {
			state.SkipWithError(result.description());
			break;
		}
		benchmark::DoNotOptimize(result.status);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

void BM_TXmlNodeWrite(benchmark::State& state)
{
	std::string const& doc = Document();
	TXmlNode root;
	root.ParseString(doc.data(), uint32_t(doc.size()));
	for (auto _ : state) {
		str text = root.AsString();
		benchmark::DoNotOptimize(text.length());
	}
}
BENCHMARK(BM_TXmlNodeWrite)->Unit(benchmark::kMillisecond);

// Collects pugixml's output in one string, as AsString gives one.
class TStringWriter : public pugi::xml_writer {
public:
	void write(void const* data, size_t size) override { mText.append(static_cast<char const*>(data), size); }
	std::string mText;
};

void BM_PugixmlWrite(benchmark::State& state)
{
	std::string const& doc = Document();
	pugi::xml_document root;
	if (!root.load_buffer(doc.data(), doc.size())) {
		state.SkipWithError("pugixml could not read the document");
		return;
	}
	for (auto _ : state) {
		TStringWriter out;
		// Indented, one element per line, like AsString.
		root.save(out, "    ");
		benchmark::DoNotOptimize(out.mText.size());
	}
}
BENCHMARK(BM_PugixmlWrite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
