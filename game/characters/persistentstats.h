#pragma once

#include <map>

#include "base/str.h"

namespace OvGUI {
class XmlElement;
}

class CharacterElement;

// The stats that characters keep across sessions: a character first given its stats by a
// calculator saves them here, and later sessions load them instead of calculating anew.
//
// Record "persistentstats" inside the persistent-statistics file (the caller makes the
// element): one child "record" per character, in name order, with the attributes "name"
// (string), "melee", "defence", "honour", "ranged" (int each). A missing attribute reads
// as "" or 0; a name read again replaces the earlier record.
class PersistentStats {
public:
	struct StatsRecord {
		int melee = 0;
		int defence = 0;
		int honour = 0;
		int ranged = 0;
	};

	PersistentStats() = default;
	PersistentStats(PersistentStats const&) = delete;
	PersistentStats& operator=(PersistentStats const&) = delete;
	virtual ~PersistentStats() = default;

	bool exists(str name) const { return records.count(name) > 0; }
	bool exists(CharacterElement* c) const;
	// A record of the character's current stats (read through its getters).
	void saveStats(CharacterElement* c);
	// The character's current stats from its record; nothing without one.
	void loadStats(CharacterElement* c) const;

	void readXML(OvGUI::XmlElement& e);
	void writeXML(OvGUI::XmlElement& e) const;

	std::map<str, StatsRecord> const& getRecords() const { return records; }

private:
	std::map<str, StatsRecord> records;
};
