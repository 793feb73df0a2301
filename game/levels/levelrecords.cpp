/*
 * Keeps one program-wide table of record kinds by name, which the level code queries while reading
 * and writing. Kinds must be registered before a lookup can find them; an unknown name gives null.
 * Registering a name again overwrites its entry in place, so pointers handed out earlier stay
 * valid but see the new kind.
 */
#include "game/levels/levelrecords.h"

#include <algorithm>
#include <map>
#include <vector>

namespace LevelRecords {

namespace {

struct Registry {
	std::map<str, LayerChild> layerChildren;
	std::map<str, LayerSection> layerSections;
	std::map<str, MarkerList> markerLists;
	std::map<str, EngineSection> engineSections;
	std::vector<void (*)()> tableDeleters;
};

// Built on the first call, so registrations run by other files' static initializers work in any
// order.
Registry& registry()
{
	static Registry r;
	return r;
}

template <class Kind>
Kind const* find(std::map<str, Kind> const& kinds, str const& name)
{
	auto it = kinds.find(name);
	return it == kinds.end() ? nullptr : &it->second;
}

} // namespace

void registerLayerChild(str const& name, LayerChild kind)
{
	registry().layerChildren[name] = kind;
}

void registerLayerSection(str const& name, LayerSection kind)
{
	registry().layerSections[name] = kind;
}

void registerMarkerList(str const& name, MarkerList kind)
{
	registry().markerLists[name] = kind;
}

void registerEngineSection(str const& name, EngineSection kind)
{
	registry().engineSections[name] = kind;
}

void registerDefinitionTables(void (*deleteTables)())
{
	std::vector<void (*)()>& deleters = registry().tableDeleters;
	// A function shared by several kinds is kept once, so each sweep calls it once.
	if (std::find(deleters.begin(), deleters.end(), deleteTables) == deleters.end())
		deleters.push_back(deleteTables);
}

LayerChild const* findLayerChild(str const& name)
{
	return find(registry().layerChildren, name);
}

// Scans in key order, so the first name wins when two share a type; name is untouched on null.
LayerChild const* findLayerChildOfType(int elementType, str& name)
{
	for (auto const& [childName, kind] : registry().layerChildren) {
		if (kind.elementType == elementType) {
			name = childName;
			return &kind;
		}
	}
	return nullptr;
}

LayerSection const* findLayerSection(str const& name)
{
	return find(registry().layerSections, name);
}

MarkerList const* findMarkerList(str const& name)
{
	return find(registry().markerLists, name);
}

EngineSection const* findEngineSection(str const& name)
{
	return find(registry().engineSections, name);
}

void deleteDefinitionTables()
{
	// The list is kept, so tables made again later can be freed by another call.
	for (void (*deleteTables)() : registry().tableDeleters)
		deleteTables();
}

} // namespace LevelRecords
