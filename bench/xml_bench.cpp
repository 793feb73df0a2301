// Parsing one multi-megabyte document with TXmlNode and, as the yardstick, with pugixml.
// The document is made here (well-formed, so that pugixml reads all of it): records with
// attributes, text with entities and byte references, nested children and comments, like
// the game's data files.

#include <string>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "xml/xmlnode.h"

namespace {

std::string const& Document()
{
	static std::string const doc = [] {
		std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<levels version=\"3\">\n";
		for (int i = 0; i < 20000; ++i) {
			std::string n = std::to_string(i);
			out += "  <!-- record " + n + " -->\n";
			out += "  <element name=\"tree_" + n + "\" posx=\"" + std::to_string(i * 37 % 4096) +
				"\" posy=\"" + std::to_string(i * 53 % 4096) + "\" type=\"" + std::to_string(i % 17) +
				"\" heightinlevel=\"12.5\">\n";
			out += "    <description>An old oak &amp; a stone wall &lt;" + n +
				"&gt; near the caf&#195;&#169;, where the road turns east.</description>\n";
			out += "    <shape kind=\"box\" w=\"32\" h=\"48\"/>\n";
			out += "    <script>chat_tree_" + n + "</script>\n";
			out += "  </element>\n";
		}
		out += "</levels>\n";
		return out;
	}();
	return doc;
}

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

} // namespace

BENCHMARK_MAIN();
