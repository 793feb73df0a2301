-- The demo story's side missions: optional errands that come and go. None yet.
gSideMissions = {}
