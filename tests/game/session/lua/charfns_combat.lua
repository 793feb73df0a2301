-- Relations, combat, health and stats: enemy lists, fight queries and the stats calculators,
-- with the defaults for unknown names.

makeEnemies("vastro", "selvio", "gurdane", 7, {}, "margaux")
makeNotEnemies("vastro")

expect("fight target idle", getCharacterFightTarget("vastro"), "")
expect("fight target unknown", getCharacterFightTarget("nobody"), "")
expect("fighting idle", isCharacterFighting("vastro"), false)
expect("fighting unknown", isCharacterFighting("nobody"), false)
expect("clicked on", getFightClickedOnCharacter("vastro"), 0)
expect("clicked on unknown", getFightClickedOnCharacter("nobody"), 0)
expect("clicked on is whole", math.type(getFightClickedOnCharacter("vastro")), "integer")
expect("default ranged distance", getDefaultRangedAttackDist(), 250)
expect("alive", isCharacterAlive("vastro"), true)
expect("alive unknown", isCharacterAlive("nobody"), false)
expect("health unknown", getRatioHealth("nobody"), 0)

-- Fixed stats, rounded from the arguments.
setStatsCalculatorStatic("gurdane", 4.5, 3.2, 2, 7.6)
local stats = getCharacterMeleeAttack("gurdane") .. " " .. getCharacterDefence("gurdane") .. " " ..
  getCharacterHonour("gurdane") .. " " .. getCharacterRangedAttack("gurdane")
expect("static stats", stats, "5 3 2 8")
expect("stats are whole", math.type(getCharacterMeleeAttack("gurdane")), "integer")
for _, get in ipairs({getCharacterMeleeAttack, getCharacterRangedAttack, getCharacterDefence,
    getCharacterHonour}) do
  expect("stats unknown", get("nobody"), 0)
end

expect("has goal", characterHasGoal("vastro"), false)
expect("has goal unknown", characterHasGoal("nobody"), false)
expect("shoes unknown", getHasShoes("nobody"), false)
