/*
 * Resolves a reaction's name to a definition, dropping any earlier result first.
 */
#include "game/levels/reaction.h"

#include "game/levels/entitydefs.h"

void Reaction::setEntityDefFromString(EntityDefs* defs)
{
	entityDef = nullptr;
	if (defs && !(entityDefName == str("default")))
		entityDef = defs->getEntityDef(entityDefName);
}
