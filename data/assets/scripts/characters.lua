-- The demo story's characters: their "init_", "runAI_", "chat_", "place_" and "dress_"
-- functions, named after each character. None yet.
gCharacters = {}
