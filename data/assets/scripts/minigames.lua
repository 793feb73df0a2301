-- The demo story's mini games. None yet.
gMiniGames = {}
