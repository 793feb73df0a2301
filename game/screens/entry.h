#pragma once

class TPlatform;

// The program's entry into the framework. The process entry calls VellumkitInit, then
// QuillmoorExec(argc, argv, Main, false), and returns 0.

// The game's encryption key text: 12 characters, the same with which the game's enciphered
// files were made. The "encryptionkey" setting of the settings file overrides it.
extern char const* const ENCRYPTION_KEY;

// Stores what the framework needs before it builds its platform: the folder-name switch,
// the game's name and its publisher's.
void VellumkitInit();

// The game's entry, called once by the framework with the platform and the command line
// (both unused: the framework has read the switches). Stores the encryption key (unless the
// settings file set one) and the windowed-mode vertical sync, switches the renderer's
// frame-rate overlay off and runs the game proper (OvGUImain).
void Main(TPlatform* platform, char const* commandLine);
