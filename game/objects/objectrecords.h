#pragma once

// The level objects' part of the level files and of the level model: the records of doors and
// chairs (a layer's XML record), of wave makers and click objects (a layer's binary record)
// and of ambient sounds (the engine's XML record), the definition tables those records name,
// and the music player that the levels' songs and music areas ask for.
namespace ObjectRecords {

// Registers all of it with the level model (LevelRecords, MusicRequests); the start-up and
// the session call it before they read a level. Registering again changes nothing.
void registerWithLevels();

} // namespace ObjectRecords
