#pragma once

namespace OvGUI {

// Whether the program has said that its whole data is meant to be there (the game does at its
// start). Then a missing file that a reader needs (an XmlDocument read with a what, "Item
// types") is named in the log, and readers may tell a file that reads as nothing; a program
// or test that reads a few files without the rest, or with stand-ins, leaves it off. A folder
// or an unreadable file in a needed file's place is told either way.
void setWholeDataExpected(bool on);
bool isWholeDataExpected();

} // namespace OvGUI
