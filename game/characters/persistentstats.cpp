/*
 * Copies characters' combat stats into a map keyed by name and back, and moves that map to and
 * from XML. saveStats and readXML both fill the map by assignment, so the latest write for a name
 * wins, while loadStats and writeXML only read it.
 */
#include "game/characters/persistentstats.h"

#include "game/characters/characterelement.h"
#include "toolkit/files/xmlelement.h"

bool PersistentStats::exists(CharacterElement* c) const { return c && exists(c->getName()); }

void PersistentStats::saveStats(CharacterElement* c)
{
	if (!c)
		return;
	StatsRecord r;
	r.melee = c->getMeleeAttack();
	r.defence = c->getDefence();
	r.honour = c->getHonour();
	r.ranged = c->getRangedAttack();
	records[c->getName()] = r;
}

void PersistentStats::loadStats(CharacterElement* c) const
{
	if (!c)
		return;
	auto it = records.find(c->getName());
	if (it == records.end())
		return;
	c->setMeleeAttack(it->second.melee);
	c->setDefence(it->second.defence);
	c->setHonour(it->second.honour);
	c->setRangedAttack(it->second.ranged);
}

void PersistentStats::readXML(OvGUI::XmlElement& e)
{
	if (!e.isValid())
		return;
	e.resetIterateChildren();
	// Records already in the map stay unless a child has the same name, because nothing is cleared
	// first.
	for (OvGUI::XmlElement child = e.iterateChildren("record"); child.isValid();
	     child = e.iterateChildren("record")) {
		str name;
		// Built anew for each child, so an absent attribute gives 0 and not the previous child's
		// value.
		StatsRecord r;
		child.queryStringAttribute("name", name);
		child.queryIntAttribute("melee", r.melee);
		child.queryIntAttribute("defence", r.defence);
		child.queryIntAttribute("honour", r.honour);
		child.queryIntAttribute("ranged", r.ranged);
		records[name] = r;
	}
}

void PersistentStats::writeXML(OvGUI::XmlElement& e) const
{
	for (auto const& [name, r] : records) {
		OvGUI::XmlElement child("record");
		child.setAttribute("name", name);
		child.setAttribute("melee", r.melee);
		child.setAttribute("defence", r.defence);
		child.setAttribute("honour", r.honour);
		child.setAttribute("ranged", r.ranged);
		e.insertEndChild(child);
	}
}
