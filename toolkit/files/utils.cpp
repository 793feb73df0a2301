/*
 * Small helpers shared by the game's code: rounding and clamping, angles in degrees, random
 * values, conversion between numbers and text, file names and simple geometry. Most keep no state,
 * but the random helpers draw from the shared Random instance, so an added or removed draw shifts
 * every later value of a seeded run. The number formatting takes its separator and wording from
 * StringTable. Conversions to int saturate instead of overflowing.
 */
#include "toolkit/files/utils.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "base/hexdigit.h"
#include "files/file.h"
#include "toolkit/files/random.h"
#include "toolkit/files/stringtable.h"

namespace OvGUI {

// Degrees in one radian: divide by it to get radians, multiply to get degrees.
double RAD_DEG_CONVERT = 57.29577951307855;

namespace {

// Casting a double outside the int range is undefined, so the limits are tested first: 1e12 gives
// INT_MAX, and NaN gives 0.
int saturateToInt(double v)
{
	if (std::isnan(v))
		return 0;
	if (v >= 2147483647.0)
		return INT_MAX;
	if (v <= -2147483648.0)
		return INT_MIN;
	return static_cast<int>(v);
}

// Corrects by one turn at most, which is enough for the difference of two angles within 0 to 360:
// 350 becomes -10. Both 180 and -180 stay as they are.
double wrapAngle(double d)
{
	if (d > 180)
		d -= 360;
	if (d < -180)
		d += 360;
	return d;
}

// The start of the number in text: leading blanks skipped, and a '+' that from_chars
// would not take.
char const* numberStart(char const* p, char const* end)
{
	while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' ||
		*p == '\v'))
		++p;
	// The '+' is skipped only when no second sign follows, so "+-5" is not read as -5.
	if (p + 1 < end && *p == '+' && *(p + 1) != '-' && *(p + 1) != '+')
		++p;
	return p;
}

} // namespace

// Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
int roundToInt(double x)
{
	return saturateToInt(std::floor(x + 0.5));
}

int roundUpToInt(double x)
{
	return saturateToInt(std::ceil(x));
}

int roundDownToInt(double x)
{
	return saturateToInt(std::floor(x));
}

double absoluteValue(double v)
{
	return std::fabs(v);
}

float absoluteValue(float v)
{
	return std::fabs(v);
}

int absoluteValue(int v)
{
	// The positive counterpart of INT_MIN does not fit an int, so the nearest value stands in.
	if (v == INT_MIN)
		return INT_MAX;
	return v < 0 ? -v : v;
}

int minimum(int a, int b)
{
	return a < b ? a : b;
}

double minimum(double a, double b)
{
	return a < b ? a : b;
}

int maximum(int a, int b)
{
	return a > b ? a : b;
}

double maximum(double a, double b)
{
	return a > b ? a : b;
}

int maximum(int a, int b, int c)
{
	return maximum(maximum(a, b), c);
}

// With min above max the second test wins and v ends as max. A NaN fails both tests and stays.
void boundDouble(double& v, double min, double max)
{
	if (v < min)
		v = min;
	if (v > max)
		v = max;
}

void boundFloat(float& v, float min, float max)
{
	if (v < min)
		v = min;
	if (v > max)
		v = max;
}

void boundInt(int& v, int min, int max)
{
	if (v < min)
		v = min;
	if (v > max)
		v = max;
}

double normalizeVolume(double v)
{
	boundDouble(v, 0.0, 1.0);
	return v;
}

float normalizeVolume(float v)
{
	boundFloat(v, 0.0f, 1.0f);
	return v;
}

bool floatEqual(float a, float b)
{
	return std::fabs(a - b) <= 0.0001f;
}

void flipBool(bool& b)
{
	b = !b;
}

bool intToBool(int v)
{
	return v != 0;
}

int boolToInt(bool b)
{
	return b ? 1 : 0;
}

bool implies(bool a, bool b)
{
	return !a || b;
}

double degToRad(double d)
{
	return d / RAD_DEG_CONVERT;
}

double sinDeg(double d)
{
	return std::sin(d / RAD_DEG_CONVERT);
}

double cosDeg(double d)
{
	return std::cos(d / RAD_DEG_CONVERT);
}

double aTan2Deg(double y, double x)
{
	return std::atan2(y, x) * RAD_DEG_CONVERT;
}

void set0To360(double& a)
{
	// Takes off whole turns, also for negative angles: -90 / 360 floors to -1, which gives 270.
	a = a - std::floor(a / 360.0) * 360.0;
	// A tiny negative angle rounds up to exactly 360.
	if (a >= 360.0)
		a = 0.0;
}

double angleDifference(double a, double b)
{
	return wrapAngle(a - b);
}

bool angleIsBetweenAngles(double a, double b, double tolerance)
{
	// Compares the short way round, so 350 and 10 are 20 apart. The tolerance itself is excluded.
	return std::fabs(wrapAngle(b - a)) < tolerance;
}

double getAverageAngle(double a, double b)
{
	// Goes half the short way from a to b: for 350 and 10 that is 350 + 10, which becomes 0 rather
	// than the plain mean of 180.
	double result = a + wrapAngle(b - a) / 2.0;
	set0To360(result);
	return result;
}

double randomAngle(double centre, double spread)
{
	// The range may cross 0: centre 10 with spread 20 can draw -10, which becomes 350.
	double result = randomDouble(centre - spread, centre + spread);
	set0To360(result);
	return result;
}

double randomDouble0to1()
{
	// Dividing by the largest 32-bit value makes both 0 and 1 possible results.
	return Random::instance()->getRand32() / 4294967295.0;
}

double randomDouble0to1Centered2()
{
	// The mean of two draws favours the middle of the range. It advances the generator twice.
	double first = randomDouble0to1();
	return (first + randomDouble0to1()) / 2.0;
}

double randomDouble(double a, double b)
{
	return a + (b - a) * randomDouble0to1();
}

double randomDoubleCentered2(double a, double b)
{
	return a + (b - a) * randomDouble0to1Centered2();
}

float randomFloat0to1()
{
	// The factor is 2 to the power -32. The largest draws round up to 4294967296 as floats, so
	// exactly 1 can come out here too.
	return static_cast<float>(Random::instance()->getRand32()) * 2.3283064e-10f;
}

float randomFloat(float a, float b)
{
	return a + (b - a) * randomFloat0to1();
}

int randomInt(int a, int b)
{
	// An empty range gives a without drawing, so the random sequence does not advance.
	if (b <= a)
		return a;
	// Unsigned subtraction holds the span of any two ints. For -2 and 3 it is 5, so a draw of 7
	// gives -2 + 7 % 5 = 0; b is never returned.
	uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a);
	uint32_t r = Random::instance()->getRand32();
	return static_cast<int>(static_cast<int64_t>(a) + (r % span));
}

bool randomBool()
{
	return randomInt(0, 2) != 0;
}

int randomIntFromPreRandomValue(int v, int a, int b)
{
	if (b <= a)
		return a;
	// Maps a number drawn earlier into the range without a new draw: 17 with a = 10 and b = 15
	// gives 10 + 17 % 5 = 12.
	int64_t span = static_cast<int64_t>(b) - a;
	return static_cast<int>(a + static_cast<int64_t>(v) % span);
}

str intToString(int v)
{
	char buffer[16];
	auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
	// to_chars writes no terminating zero, so the length has to be passed.
	return str(buffer, static_cast<uint32_t>(result.ptr - buffer));
}

str doubleToString(double v)
{
	// The largest double has 309 digits before the point; with sign, point and six decimals that
	// makes 317 characters.
	char buffer[400];
	auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
	if (result.ec != std::errc())
		return str("0.000000");
	return str(buffer, static_cast<uint32_t>(result.ptr - buffer));
}

str floatToString(double v)
{
	return doubleToString(v);
}

namespace {

bool isBlank(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Whether only blanks follow p.
bool onlyBlanksFrom(char const* p, char const* end)
{
	while (p < end && isBlank(*p))
		++p;
	return p == end;
}

} // namespace

// Reads the number at the start of text and reports in read how it ended: " 42 " is kWhole, "42px"
// is 42 with kFollowed, and "px" is 0 with kNone.
int stringToInt(str text, NumberText& read)
{
	char const* end = text.c_str() + text.length();
	char const* p = numberStart(text.c_str(), end);
	int64_t value = 0;
	auto result = std::from_chars(p, end, value);
	if (result.ec == std::errc::invalid_argument) {
		read = NumberText::kNone;
		return 0;
	}
	bool const alone = onlyBlanksFrom(result.ptr, end);
	read = alone ? NumberText::kWhole : NumberText::kFollowed;
	// Parsing in 64 bits catches values just past the int range by comparison; longer ones are
	// reported by from_chars, which still moves past their digits. Either way the result is the
	// limit of its sign. Only a number standing alone is marked kTooLarge.
	if (result.ec == std::errc::result_out_of_range || value > INT_MAX || value < INT_MIN) {
		if (alone)
			read = NumberText::kTooLarge;
		return *p == '-' ? INT_MIN : INT_MAX;
	}
	return static_cast<int>(value);
}

int stringToInt(str text)
{
	NumberText read;
	return stringToInt(text, read);
}

double stringToDouble(str text, NumberText& read)
{
	char const* end = text.c_str() + text.length();
	char const* p = numberStart(text.c_str(), end);
	// Decimal digits only: from_chars would also take "inf" and "nan", which are no numbers
	// of a file, and strtod hexadecimal ones ("0x10" is 0 followed by other characters).
	char const* digits = p < end && *p == '-' ? p + 1 : p;
	double value = 0.0;
	auto result = std::from_chars(p, end, value, std::chars_format::general);
	// Looks at the first character after a minus sign, which turns away "inf" and "-nan" although
	// from_chars accepts them.
	if (digits == end || !((*digits >= '0' && *digits <= '9') || *digits == '.') ||
		result.ec == std::errc::invalid_argument) {
		read = NumberText::kNone;
		return 0.0;
	}
	bool const alone = onlyBlanksFrom(result.ptr, end);
	read = alone ? NumberText::kWhole : NumberText::kFollowed;
	// from_chars reports overflow and underflow alike and leaves value untouched, so strtod has to
	// tell them apart.
	if (result.ec == std::errc::result_out_of_range) {
		// Too large gives the infinity of its sign; too small to tell from 0 is 0.
		std::string const number(p, result.ptr);
		// The fixed "C" locale keeps '.' as the decimal point whatever the process locale is. It
		// is created once and kept.
		static locale_t const cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
		value = strtod_l(number.c_str(), nullptr, cLocale);
	}
	if (std::isinf(value) && alone)
		read = NumberText::kTooLarge;
	return value;
}

double stringToDouble(str text)
{
	NumberText read;
	return stringToDouble(text, read);
}

float stringToFloat(str text, NumberText& read)
{
	double value = stringToDouble(text, read);
	// The limit is the largest float, tested before the cast because a double beyond it cannot be
	// converted. "1e39" fits a double but gives infinity and kTooLarge here.
	if (value > 3.4028234663852886e38 || value < -3.4028234663852886e38) {
		if (read == NumberText::kWhole)
			read = NumberText::kTooLarge;
		return value > 0 ? HUGE_VALF : -HUGE_VALF;
	}
	return static_cast<float>(value);
}

float stringToFloat(str text)
{
	NumberText read;
	return stringToFloat(text, read);
}

str intToCommaString(int n)
{
	str s = intToString(n);
	str sep = StringTable::instance()->getString("digitgroupseparator", "", "", "", "", "");
	// Positions count from the end, so the leftmost separator must go in first; the digits to its
	// right are then still unshifted. With a comma, 1234567 becomes 1,234567 and then 1,234,567.
	auto insertAt = [&](uint32_t fromEnd) {
		uint32_t split = s.length() - fromEnd;
		s = s.substr(0, static_cast<int32_t>(split)) + sep + s.substr(split);
	};
	if (n > 999999999)
		insertAt(9);
	if (n > 999999)
		insertAt(6);
	if (n > 999)
		insertAt(3);
	return s;
}

str intToFrancs(int n)
{
	// Only exactly 1 takes the singular; 0 and negative amounts use the plural text.
	if (n == 1)
		return StringTable::instance()->getString("numfrancssingular", intToCommaString(1), "", "",
			"", "");
	return StringTable::instance()->getString("numfrancsplural", intToCommaString(n), "", "", "",
		"");
}

int hexToDecimal(char c)
{
	// Only digits and lower-case letters count; anything else, upper-case letters included,
	// reads as 0 (the colour texts of the game's data are lower case).
	if (c >= 'A' && c <= 'F')
		return 0;
	return std::max(HexDigitValue(c), 0);
}

// Reads the characters 0 to 5 as three pairs, without a leading '#': "ff8000" gives 1, 128 / 255
// and 0.
void hexColourToFloat(str& text, float& r, float& g, float& b)
{
	auto pair = [&](uint32_t i) {
		return static_cast<float>(hexToDecimal(text[i]) * 16 + hexToDecimal(text[i + 1])) / 255.0f;
	};
	r = pair(0);
	g = pair(2);
	b = pair(4);
}

// Gives a repeatable number from 0 to n. For "a" and n = 99 the hash is 5381 * 33 + 97 = 177670,
// and the remainder by 100 is 70.
int stringHashMaxSize(str s, int n)
{
	uint32_t h = 5381;
	for (char const* p = s.c_str(); *p; ++p) {
		// Bytes above 127 count as negative on every host, whatever the sign of its char, so
		// results agree between platforms.
		int32_t c = static_cast<int8_t>(static_cast<uint8_t>(*p));
		h = h * 33u + static_cast<uint32_t>(c);
	}
	// Two's complement, then the absolute value in 64 bits so that the most negative value
	// has one.
	int64_t signedHash = static_cast<int32_t>(h);
	int64_t magnitude = signedHash < 0 ? -signedHash : signedHash;
	// Widened first, because n + 1 would overflow for INT_MAX.
	int64_t divisor = static_cast<int64_t>(n) + 1;
	if (divisor <= 0)
		return 0;
	return static_cast<int>(magnitude % divisor);
}

str stringHashDigits(str s, int digits)
{
	int64_t m = 1;
	// Stops once m passes INT_MAX, so a large digit count cannot overflow it; the limit is then
	// cut to INT_MAX.
	for (int i = 0; i < digits && m <= INT_MAX; ++i)
		m *= 10;
	int64_t limit = m - 1;
	if (limit > INT_MAX)
		limit = INT_MAX;
	str text = intToString(stringHashMaxSize(s, static_cast<int>(limit)));
	// Zeros in front bring short results up to the full width: 7 with three digits becomes "007".
	while (static_cast<int64_t>(text.length()) < digits)
		text = str("0") + text;
	return text;
}

bool fileHasExtension(str const& name, str const& ext)
{
	// A name that consists of nothing but the extension does not count as having it.
	if (name.length() <= ext.length())
		return false;
	return name.substr(name.length() - ext.length()) == ext;
}

bool fileExists(str const& path)
{
	TFile file;
	// Existence means that the file can be opened for reading; one that cannot be opened counts as
	// absent.
	bool opened = file.Open(path, kFileReadBinary);
	file.Close();
	return opened;
}

bool deleteFile(str path)
{
	return TFile::DeleteFile(path);
}

bool renameFile(str from, str to)
{
	return TFile::RenameFile(from, to);
}

str stripFolder(str const& path)
{
	char const* p = path.c_str();
	for (uint32_t i = path.length(); i > 0; --i) {
		char c = p[i - 1];
		// The colon ends a logical prefix, so "user:a.xml" gives "a.xml".
		if (c == '/' || c == '\\' || c == ':')
			return path.substr(i);
	}
	return path;
}

str stripExtension(str const& name)
{
	// The last dot counts: "a.b.xml" becomes "a.b".
	uint32_t dot = name.find('.', str::kReverse);
	if (dot == str::kNotFound)
		return name;
	return name.substr(0, static_cast<int32_t>(dot));
}

double distanceBetweenPoints(double x1, double y1, double x2, double y2)
{
	double dx = x2 - x1;
	double dy = y2 - y1;
	return std::sqrt(dx * dx + dy * dy);
}

double distanceBetweenPoints(Vector2d a, Vector2d b)
{
	return distanceBetweenPoints(a.x, a.y, b.x, b.y);
}

bool rectIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
	double y4)
{
	// Expects the smaller corner of each rectangle first. Rectangles that only touch count as
	// intersecting.
	return !(x1 > x4 || x3 > x2 || y1 > y4 || y3 > y2);
}

bool lineSegmentIntersect(double x1, double y1, double x2, double y2, double x3, double y3,
	double x4, double y4)
{
	double den = (y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1);
	// A denominator near zero means parallel lines; these count as not crossing, even when they
	// overlap.
	if (std::fabs(den) <= 0.001)
		return false;
	// ua and ub tell how far along each segment the lines meet, from 0 to 1. For (0,0)-(2,2) and
	// (0,2)-(2,0) the denominator is -8 and both are 0.5. End points count as hits.
	double ua = ((x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3)) / den;
	double ub = ((x2 - x1) * (y1 - y3) - (y2 - y1) * (x1 - x3)) / den;
	return ua >= 0 && ua <= 1 && ub >= 0 && ub <= 1;
}

namespace {

void volumeByDistance(Vector2d p, Vector2d q, double nearDistance, double farDistance,
	float& volume, float& pan)
{
	double d = (p - q).getR();
	double v;
	if (d < nearDistance)
		v = 1.0;
	else if (d < farDistance)
		v = 1.0 - (d - nearDistance) / (farDistance - nearDistance);
	else
		v = 0.0;
	volume = static_cast<float>(v);
	pan = 0.0f;
	boundFloat(volume, 0.0f, 1.0f);
	boundFloat(pan, -1.0f, 1.0f);
}

} // namespace

void getVolumeAndPan(Vector2d p, Vector2d q, float& volume, float& pan)
{
	volumeByDistance(p, q, 50.0, 600.0, volume, pan);
}

void getVolumeAndPanLoud(Vector2d p, Vector2d q, float& volume, float& pan)
{
	volumeByDistance(p, q, 200.0, 800.0, volume, pan);
}

} // namespace OvGUI
