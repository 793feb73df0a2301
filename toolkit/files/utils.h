#pragma once

#include <cstdint>

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

// Free helpers used by every layer of the game: rounding and clamping, angles in degrees,
// random numbers drawn from OvGUI::Random, number and money texts, the string hash, colour
// texts, file-name helpers, simple geometry and the volume of positional sounds.
namespace OvGUI {

// Degrees per radian. Every conversion between the two divides or multiplies by it.
extern double RAD_DEG_CONVERT;

// --- Numbers and rounding ---
// Conversions to int saturate: values beyond the int range give its end, NaN gives 0.
int roundToInt(double x);
int roundUpToInt(double x);
int roundDownToInt(double x);
double absoluteValue(double v);
float absoluteValue(float v);
// The absolute value of the most negative int does not exist; it gives the largest int.
int absoluteValue(int v);
int minimum(int a, int b);
double minimum(double a, double b);
int maximum(int a, int b);
double maximum(double a, double b);
int maximum(int a, int b, int c);
// Clamp in place: first up to min, then down to max (so max wins when min > max).
void boundDouble(double& v, double min, double max);
void boundFloat(float& v, float min, float max);
void boundInt(int& v, int min, int max);
double normalizeVolume(double v);
float normalizeVolume(float v);
bool floatEqual(float a, float b);
void flipBool(bool& b);
bool intToBool(int v);
int boolToInt(bool b);
bool implies(bool a, bool b);

// --- Angles (degrees) ---
double degToRad(double d);
double sinDeg(double d);
double cosDeg(double d);
// In -180..180.
double aTan2Deg(double y, double x);
// Reduces into 0 (inclusive) to 360 (exclusive).
void set0To360(double& a);
// a - b, wrapped into -180..180.
double angleDifference(double a, double b);
bool angleIsBetweenAngles(double a, double b, double tolerance);
// The middle of the shorter arc from a to b, in 0..360.
double getAverageAngle(double a, double b);
double randomAngle(double centre, double spread);

// --- Random numbers ---
// 0 and 1 both possible.
double randomDouble0to1();
// Triangular, peak at 0.5.
double randomDouble0to1Centered2();
double randomDouble(double a, double b);
double randomDoubleCentered2(double a, double b);
float randomFloat0to1();
float randomFloat(float a, float b);
// a to b - 1; a when b <= a.
int randomInt(int a, int b);
bool randomBool();
// Maps an earlier drawn value into a..b-1 with the signed, truncating remainder (negative
// values land below a); a when b <= a.
int randomIntFromPreRandomValue(int v, int a, int b);

// --- Strings and conversions ---
str intToString(int v);
// "%f": six decimals, always with a full stop whatever the locale.
str doubleToString(double v);
str floatToString(double v);
// The leading decimal number of the text (leading blanks and a sign allowed); 0 when none
// ("inf", "nan" and hexadecimal texts are none: "0x10" gives 0). Ints saturate at the ends of
// the int range; a double or float too large for its type is the infinity of its sign.
int stringToInt(str text);
double stringToDouble(str text);
float stringToFloat(str text);
// How a text read as a number.
enum class NumberText {
	kWhole,     // one number and nothing more (blanks around it aside)
	kFollowed,  // a number followed by other characters ("12abc", "0x10")
	kNone,      // no number at all ("abc", "nan", "inf"): 0
	kTooLarge,  // a number beyond the type's range, given as above
};
int stringToInt(str text, NumberText& read);
double stringToDouble(str text, NumberText& read);
float stringToFloat(str text, NumberText& read);
// Digit groups separated by the "digitgroupseparator" text; negative numbers are not grouped.
str intToCommaString(int n);
// The "numfrancssingular" text for 1, else "numfrancsplural", with the grouped amount.
str intToFrancs(int n);
// '1'..'9' and 'a'..'f'; anything else (also '0' and upper-case letters) is 0.
int hexToDecimal(char c);
// Six hex digits, pairs for r, g, b, each / 255. Missing characters count as 0.
void hexColourToFloat(str& text, float& r, float& g, float& b);
// The djb2 hash (h = h * 33 + c over signed bytes, 32-bit wrap-around, start 5381) as
// |h| mod (n + 1), so 0..n. The same on every compiler and host: profile file names and
// level ids depend on it. n < 0 gives 0.
int stringHashMaxSize(str s, int n);
// The hash below 10^digits, zero-padded to digits characters.
str stringHashDigits(str s, int digits);

// --- Files (logical names) ---
bool fileHasExtension(str const& name, str const& ext);
bool fileExists(str const& path);
bool deleteFile(str path);
// Moves a file of the preferences folders to another name there, replacing a file of that
// name in one step; false, nothing moved, for other names (the checks of a whole-file write).
bool renameFile(str from, str to);
// After the last '/', '\' or ':'.
str stripFolder(str const& path);
// Before the last '.'.
str stripExtension(str const& name);

// --- Geometry and sound ---
double distanceBetweenPoints(double x1, double y1, double x2, double y2);
double distanceBetweenPoints(Vector2d a, Vector2d b);
// Rectangles by low and high corners; touching counts.
bool rectIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
	double y4);
// Segments 1-2 and 3-4, ends included; near-parallel segments never cross.
bool lineSegmentIntersect(double x1, double y1, double x2, double y2, double x3, double y3,
	double x4, double y4);
// Volume by the distance between a sound and the listener: full below 50, silent from 600.
// Pan is always centred.
void getVolumeAndPan(Vector2d p, Vector2d q, float& volume, float& pan);
// The same with 200 and 800.
void getVolumeAndPanLoud(Vector2d p, Vector2d q, float& volume, float& pan);

} // namespace OvGUI
