#pragma once

#include <string>

// Turns the text description of the animation definitions into the bytes of
// "animationdefs.bin" (the layout is documented beside its reader, toolkit/pictures/animationdefs.h).
//
// The description, one statement per line; "#" starts a comment, blank lines are skipped:
//
//   anim <name> [time=<seconds>] [loop] [priority=<int>]
//   frame <cell> [weight=<number>] [flipx] [flipy] [ox=<int>] [oy=<int>]
//                [angle=<degrees>] [scale=<number>] [interp] [priority=<int>]
//
// Defaults: time 1, not looping, priority 0; frame weight 1, no flips, offset 0, angle 0,
// scale 1, no blending, priority -1 (the definition's). Every "frame" belongs to the
// "anim" above it. Numbers are read in the "C" locale.
//
// False with a message naming the line on any error (unknown word, bad number, a frame
// before the first anim, an anim without frames).
bool AnimationTextToBinary(std::string const& text, std::string* bytes, std::string* error);
