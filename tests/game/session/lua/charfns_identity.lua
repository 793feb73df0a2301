-- Identity and lookups: the roster's names, shown names, levels and positions, temporary
-- characters, and the default of each for a name that matches no character.

expect("exists", characterExists("vastro"), true)
expect("exists unknown", characterExists("nobody"), false)
expect("exists no argument", characterExists(), false)

expect("display name", getCharacterDisplayName("laundress"), "Woman")
expect("display name unknown", getCharacterDisplayName("nobody"), "Nobody")
setCharacterOverrideName("vastro", true, "The Sergeant")
expect("override on", getCharacterDisplayName("vastro"), "The Sergeant")
setCharacterOverrideName("vastro", false, "The Sergeant")
expect("override off", getCharacterDisplayName("vastro"), "Vastro")

expect("level", getCharacterLevel("vastro"), "france")
expect("functional level", getCharacterFunctionalLevel("vastro"), "france")
expect("level unknown", getCharacterLevel("nobody"), "no level")
expect("functional level unknown", getCharacterFunctionalLevel("nobody"), "no level")

local x, y = getCharacterPos("nobody")
expect("pos unknown", string.format("%g,%g", x, y), "0,0")

-- A temporary character shows its text as it stands and stands at the rounded point.
local temp = createTempCharacter("Passer-by", "france", -9600.5, 17200.4)
expect("temp name", temp, "tcn0")
expect("temp display", getCharacterDisplayName(temp), "Passer-by")
expect("temp level", getCharacterLevel(temp), "france")
x, y = getCharacterPos(temp)
expect("temp pos", string.format("%g,%g", x, y), "-9600,17200")
local lost = createTempCharacter("Lost", "atlantis", 5, 5)
expect("temp second name", lost, "tcn1")
expect("temp in no level", getCharacterLevel(lost), "no level")

-- Deleting works on any character of the roster, one from the definitions too.
deleteTempCharacter(temp)
deleteTempCharacter(lost)
deleteTempCharacter("laundress")
deleteTempCharacter("nobody")
expect("temp deleted", characterExists(temp), false)
expect("defined character deleted", characterExists("laundress"), false)
expect("others stay", characterExists("margaux"), true)
