-- The demo story's characters: their "init_", "runAI_", "chat_", "place_" and "dress_"
-- functions, named after each character, each called with the character's name.
gCharacters = {}

-- The hero: the session starts it and its AI once all characters exist.
function init_corvellin(name)
	gCharacters[name] = true
end

function runAI_corvellin(name)
end
