#pragma once

#include "base/str.h"

class EntityDef;
class EntityDefs;

// How an entity definition answers touching another kind of entity: the other definition's
// name ("default" stands for every definition without a record of its own) and the
// definition that name resolves to once the whole table is read. The definition file gives
// no records, so the lists that would hold them stay empty.
class Reaction {
public:
	explicit Reaction(str entityDefName = str("default")) : entityDefName(entityDefName) {}

	str getEntityDefName() const { return entityDefName; }
	// Null for "default" and for a name the table does not know.
	EntityDef* getEntityDef() const { return entityDef; }
	// Resolves the name through the table; called after every definition has been read.
	void setEntityDefFromString(EntityDefs* defs);

private:
	str entityDefName;
	EntityDef* entityDef = nullptr; // not owned: the table's
};
