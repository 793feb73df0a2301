-- Placement and movement: walk speeds, vehicles and horses, and their defaults.

expect("default walk speed", getDefaultWalkSpeed(), 70)
expect("walk speed unknown", getWalkSpeed("nobody"), 1)
setWalkSpeed("selvio", 95.5)
expect("walk speed", getWalkSpeed("selvio"), 95.5)

expect("driving", characterIsDriving("selvio"), false)
expect("driving unknown", characterIsDriving("nobody"), false)
expect("owned horse", hasOwnedHorse("selvio"), false)
expect("owned horse unknown", hasOwnedHorse("nobody"), false)
expect("horse name none", getCharacterOwnedHorseName("selvio"), "")
expect("horse name unknown", getCharacterOwnedHorseName("nobody"), "")

expect("pathfinding idle", isPathfinding("selvio"), false)
expect("pathfinding unknown", isPathfinding("nobody"), false)

-- An unknown level takes the character out of every level.
placeCharacter("margaux", "atlantis", 0, 0)
expect("placed nowhere", getCharacterLevel("margaux"), "no level")
placeCharacter("margaux", "tarbesinn", 10.5, 20.49)
local x, y = getCharacterPos("margaux")
expect("placed rounded", getCharacterLevel("margaux") .. " " .. string.format("%g,%g", x, y), "tarbesinn 11,20")

-- Unknown names and objects change nothing.
sitCharacter("nobody", "start_bench")
sitCharacter("gurdane", "no_chair")
sitWalkCharacter("gurdane", "no_chair")
placeCharacterInDoor("gurdane", "no_door", true)
pathfindToPos("nobody", 0, 0)
setContainZone("nobody", true, 1, 2, 3)
setBreadcrumbToPos("nobody", 1, 2)
expect("unknown objects leave gurdane", getCharacterLevel("gurdane"), "tarbesinn")
