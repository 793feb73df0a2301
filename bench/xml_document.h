#pragma once

// The multi-megabyte document the XML benchmark parses and writes (the XML tests check the
// parser's results on it too). Well-formed, so that pugixml reads all of it: records with
// attributes, text with entities and byte references, nested children and comments, like
// the game's data files.

#include <string>

namespace xmlbench {

inline std::string const& Document()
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

} // namespace xmlbench
