-- Distances and proximity: functional levels for the distances, the standing level for
-- "characterWithinOfPoint", no levels at all for "charactersAreWithin".

placeCharacter("vastro", "france", 100, 100)
placeCharacter("selvio", "france", 103, 104)
placeCharacter("gurdane", "tarbesinn", 103, 104)

expect("distance to point", distanceToPoint("vastro", "france", 103, 104), 5)
expect("distance to point other level", distanceToPoint("vastro", "tarbesinn", 103, 104), 1000000)
expect("distance to point unknown level", distanceToPoint("vastro", "atlantis", 100, 100), 1000000)
expect("distance to point unknown", distanceToPoint("nobody", "france", 0, 0), 1000000)

expect("between", distanceBetweenCharacters("vastro", "selvio"), 5)
expect("between other levels", distanceBetweenCharacters("selvio", "gurdane"), 1000000)
expect("between unknown", distanceBetweenCharacters("vastro", "nobody"), 1000000)

-- The radius equal to the distance is within; across levels the distance counts as 100000.
local within = {
  {"radius equal", "vastro", "france", 5, true},
  {"radius short", "vastro", "france", 4.99, false},
  {"other level", "vastro", "tarbesinn", 99999, false},
  {"other level large radius", "vastro", "tarbesinn", 100000, true},
  {"unknown level", "vastro", "atlantis", 99999, false},
  {"unknown character", "nobody", "france", 1e9, false},
}
for _, case in ipairs(within) do
  expect("within " .. case[1], characterWithinOfPoint(case[2], case[3], 103, 104, case[4]), case[5])
end

expect("are within", charactersAreWithin("vastro", "selvio", 5), true)
expect("are within short", charactersAreWithin("vastro", "selvio", 4), false)
expect("are within across levels", charactersAreWithin("selvio", "gurdane", 0), true)
expect("are within unknown", charactersAreWithin("selvio", "nobody", 1e9), false)

expect("on screen unknown", isCharacterOnScreen("nobody"), false)
expect("all on screen unknown", isCharacterAllOnScreen("nobody"), false)
