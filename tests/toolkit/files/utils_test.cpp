/*
 * Pins the results of the toolkit's free helper functions: rounding, clamping, angles, random
 * numbers, number texts, colours, hashes, file names, geometry and sound volume. Pure functions
 * are checked with plain tests, often as a table of inputs and expected results walked by a loop
 * that prints the failing input. Helpers that lean on shared state get a fixture: one seeds and
 * deletes the Random singleton, one writes a string table file and drops the StringTable
 * singleton, and one supplies the file layer for files on disk. The tests are independent of each
 * other because the singletons are deleted in TearDown.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "qmlib/files/file_testutil.h"
#include "strings_testutil.h"
#include "toolkit/files/random.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/files/utils.h"

using namespace OvGUI;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Halves round towards positive infinity, so 2.5 gives 3 but -2.5 gives -2. Values beyond int,
// infinities included, stop at INT_MIN or INT_MAX, and NaN gives 0. The last row lies just inside
// the range: 2147483646.6 rounds up to INT_MAX itself, while rounding down must still give
// 2147483646.
TEST(UtilsTest, RoundingSaturates)
{
	struct Case {
		double in;
		int round, up, down;
	} const cases[] = {
		{2.5, 3, 3, 2},
		{-2.5, -2, -2, -3},
		{0.49, 0, 1, 0},
		{-0.5, 0, 0, -1},
		{1e20, INT_MAX, INT_MAX, INT_MAX},
		{-1e20, INT_MIN, INT_MIN, INT_MIN},
		{kInf, INT_MAX, INT_MAX, INT_MAX},
		{-kInf, INT_MIN, INT_MIN, INT_MIN},
		{kNaN, 0, 0, 0},
		{2147483646.6, INT_MAX, INT_MAX, 2147483646},
	};
	for (Case const& c : cases) {
		EXPECT_EQ(roundToInt(c.in), c.round) << c.in;
		EXPECT_EQ(roundUpToInt(c.in), c.up) << c.in;
		EXPECT_EQ(roundDownToInt(c.in), c.down) << c.in;
	}
}

TEST(UtilsTest, ClampsAndSmallHelpers)
{
	int i = 5;
	boundInt(i, 10, 3); // max wins when min > max
	EXPECT_EQ(i, 3);
	double d = -1;
	boundDouble(d, 0, 1);
	EXPECT_EQ(d, 0);
	float f = 7;
	boundFloat(f, 0, 2);
	EXPECT_EQ(f, 2);
	EXPECT_EQ(normalizeVolume(1.5), 1.0);
	EXPECT_EQ(normalizeVolume(-0.5f), 0.0f);
	// INT_MIN has no positive counterpart in an int, so its absolute value is held at INT_MAX.
	EXPECT_EQ(absoluteValue(INT_MIN), INT_MAX);
	EXPECT_EQ(absoluteValue(-3), 3);
	EXPECT_EQ(maximum(1, 7, 3), 7);
	EXPECT_EQ(minimum(2.0, -1.0), -1.0);
	// The tolerance lies between these two differences: 0.00005 counts as equal, 0.001 does not.
	EXPECT_TRUE(floatEqual(1.0f, 1.00005f));
	EXPECT_FALSE(floatEqual(1.0f, 1.001f));
	EXPECT_TRUE(implies(false, false));
	EXPECT_FALSE(implies(true, false));
	EXPECT_TRUE(intToBool(-2));
	EXPECT_EQ(boolToInt(true), 1);
}

TEST(UtilsTest, Angles)
{
	// The tiny negative angle is the hard case: -1e-20 + 360 rounds to exactly 360.0 in a double,
	// which is outside the half-open range, so it has to come out as 0.
	struct Case {
		double in, out;
	} const reduce[] = {{720, 0}, {-0.5, 359.5}, {360, 0}, {-90, 270}, {-1e-20, 0}, {370, 10}};
	for (Case const& c : reduce) {
		double a = c.in;
		// The angle is reduced in place, hence the copy of the const table entry.
		set0To360(a);
		EXPECT_NEAR(a, c.out, 1e-9) << c.in;
		EXPECT_LT(a, 360.0) << c.in;
	}
	// The difference is the first angle minus the second, taken the short way round: 10 - 350 =
	// -340, and adding 360 gives 20. Swapping the arguments flips the sign.
	EXPECT_DOUBLE_EQ(angleDifference(10, 350), 20);
	EXPECT_DOUBLE_EQ(angleDifference(350, 10), -20);
	// A plain mean of 350 and 10 would be 180, the opposite direction; the average has to follow
	// the shorter arc through 0, in either argument order.
	EXPECT_NEAR(getAverageAngle(350, 10), 0, 1e-9);
	EXPECT_NEAR(getAverageAngle(10, 350), 0, 1e-9);
	EXPECT_NEAR(getAverageAngle(80, 100), 90, 1e-9);
	// 355 and 5 are 10 degrees apart across 0. A limit of 11 takes that in and a limit of 10 does
	// not, so the limit is exclusive.
	EXPECT_TRUE(angleIsBetweenAngles(355, 5, 11));
	EXPECT_FALSE(angleIsBetweenAngles(355, 5, 10));
	EXPECT_NEAR(aTan2Deg(1, 0), 90, 1e-9);
	EXPECT_NEAR(sinDeg(30), 0.5, 1e-9);
	EXPECT_NEAR(cosDeg(60), 0.5, 1e-9);
	EXPECT_DOUBLE_EQ(degToRad(RAD_DEG_CONVERT), 1.0);
	// Compared exactly on purpose of the value: 180/pi as a double is 57.29577951308232, which
	// differs from the eleventh decimal on, so replacing the constant with a computed one fails
	// here.
	EXPECT_EQ(RAD_DEG_CONVERT, 57.29577951307855);
}

// Seeds the shared generator before each test and deletes it afterwards, so no test depends on how
// many numbers another one drew.
class RandomTest : public ::testing::Test {
protected:
	void SetUp() override { Random::instance()->seed(5489); }
	void TearDown() override { Random::deleteInstance(); }
};

TEST_F(RandomTest, SeedGivesTheReferenceSequence)
{
	// The first outputs of MT19937 for its reference seed.
	EXPECT_EQ(Random::instance()->getRand32(), 3499211612u);
	EXPECT_EQ(Random::instance()->getRand32(), 581869302u);
	// Seeding again must restart the sequence from its first output, whatever has been drawn
	// since.
	Random::instance()->seed(5489);
	EXPECT_EQ(Random::instance()->getRand32(), 3499211612u);
}

TEST_F(RandomTest, RangesAndDegenerateBounds)
{
	int trues = 0;
	for (int i = 0; i < 2000; ++i) {
		// The upper bound is exclusive, so a range from 0 to 1 can only give 0.
		EXPECT_EQ(randomInt(0, 1), 0);
		int v = randomInt(-3, 4);
		EXPECT_GE(v, -3);
		EXPECT_LT(v, 4);
		// The width of this range, 4294967295, does not fit in an int, so the range arithmetic
		// must not be done in int.
		int wide = randomInt(INT_MIN, INT_MAX);
		EXPECT_LT(wide, INT_MAX);
		double d = randomDouble(2, 3);
		EXPECT_GE(d, 2);
		EXPECT_LE(d, 3);
		float f = randomFloat0to1();
		EXPECT_GE(f, 0.0f);
		EXPECT_LE(f, 1.0f);
		double centred = randomDouble0to1Centered2();
		EXPECT_GE(centred, 0);
		EXPECT_LE(centred, 1);
		double angle = randomAngle(350, 20);
		EXPECT_GE(angle, 0);
		EXPECT_LT(angle, 360);
		trues += randomBool() ? 1 : 0;
	}
	// A fair coin gives 1000 of 2000 with a standard deviation of about 22, so these limits are
	// more than six deviations away and only a real bias crosses them.
	EXPECT_GT(trues, 850);
	EXPECT_LT(trues, 1150);
	// An empty or reversed range gives the lower bound.
	EXPECT_EQ(randomInt(5, 5), 5);
	EXPECT_EQ(randomInt(5, 3), 5);
}

// The result is the lower bound plus value % (upper - lower), with C++'s remainder that keeps the
// sign of the value: 12 in 10 to 13 gives 10 + 12 % 3 = 10, and -7 in 0 to 5 gives -2, below the
// lower bound. In the last case the width is 4294967295, so the remainder is INT_MAX itself and
// INT_MIN + INT_MAX = -1.
TEST(UtilsTest, PreRandomValueUsesTheTruncatingRemainder)
{
	EXPECT_EQ(randomIntFromPreRandomValue(7, 0, 5), 2);
	EXPECT_EQ(randomIntFromPreRandomValue(-7, 0, 5), -2);
	EXPECT_EQ(randomIntFromPreRandomValue(12, 10, 13), 10);
	EXPECT_EQ(randomIntFromPreRandomValue(3, 4, 4), 4);
	EXPECT_EQ(randomIntFromPreRandomValue(3, 4, 1), 4);
	EXPECT_EQ(randomIntFromPreRandomValue(INT_MAX, INT_MIN, INT_MAX), -1);
}

TEST(UtilsTest, NumberTexts)
{
	EXPECT_EQ(intToString(-42), str("-42"));
	EXPECT_EQ(intToString(INT_MIN), str("-2147483648"));
	EXPECT_EQ(doubleToString(1.5), str("1.500000"));
	EXPECT_EQ(doubleToString(-0.25), str("-0.250000"));
	EXPECT_EQ(floatToString(2.0), str("2.000000"));

	// The leading decimal number, and whether the text is that number alone (blanks around
	// it aside) within the type's range.
	constexpr NumberText kWhole = NumberText::kWhole;
	constexpr NumberText kMore = NumberText::kFollowed;
	constexpr NumberText kNone = NumberText::kNone;
	constexpr NumberText kLarge = NumberText::kTooLarge;
	// Trailing text outranks the range: "99999999999x" is reported as followed, not as too large,
	// though its value is still held at INT_MAX.
	struct IntCase {
		char const* text;
		int value;
		NumberText read;
	} const ints[] = {{"12abc", 12, kMore}, {"abc", 0, kNone}, {"", 0, kNone}, {"  -7", -7, kWhole},
		{"+5", 5, kWhole}, {"5 ", 5, kWhole}, {"0x10", 0, kMore}, {"99999999999", INT_MAX, kLarge},
		{"-99999999999", INT_MIN, kLarge}, {"3.9", 3, kMore}, {"99999999999x", INT_MAX, kMore}};
	for (IntCase const& c : ints) {
		NumberText read = NumberText::kWhole;
		EXPECT_EQ(stringToInt(c.text, read), c.value) << c.text;
		EXPECT_EQ(read, c.read) << c.text;
		EXPECT_EQ(stringToInt(c.text), c.value) << c.text;
	}

	double const inf = std::numeric_limits<double>::infinity();
	// Words such as "nan" and "infinity" hold no number and read as 0. Overflow gives an infinity
	// marked too large, while underflow, as in "1e-400", is an ordinary 0.
	struct DoubleCase {
		char const* text;
		double value;
		NumberText read;
	} const doubles[] = {{"1.5e2x", 150, kMore}, {"abc", 0, kNone}, {" -0.25", -0.25, kWhole},
		{"7", 7, kWhole}, {".5", 0.5, kWhole}, {"+2.5", 2.5, kWhole}, {"0x10", 0, kMore},
		{"nan", 0, kNone}, {"-inf", 0, kNone}, {"infinity", 0, kNone}, {"1e309", inf, kLarge},
		{"-1e309", -inf, kLarge}, {"1e-400", 0, kWhole}, {"-", 0, kNone}, {".", 0, kNone}};
	for (DoubleCase const& c : doubles) {
		NumberText read = NumberText::kWhole;
		EXPECT_EQ(stringToDouble(c.text, read), c.value) << c.text;
		EXPECT_EQ(read, c.read) << c.text;
		EXPECT_EQ(stringToDouble(c.text), c.value) << c.text;
	}
	EXPECT_FLOAT_EQ(stringToFloat("0.1"), 0.1f);
	NumberText read = NumberText::kWhole;
	// 1e300 fits a double but not a float, so the range is judged by the type asked for.
	EXPECT_EQ(stringToFloat("1e300", read), std::numeric_limits<float>::infinity());
	EXPECT_EQ(read, kLarge);
	EXPECT_EQ(stringToFloat("nan", read), 0.0f);
	EXPECT_EQ(read, kNone);
}

// Runs the text helpers against a string table written by the test. The base SetUp comes first
// because the table is put into its file layer, and TearDown undoes this in reverse.
class TextsTest : public filetest::TFileLayerTest {
protected:
	void SetUp() override
	{
		filetest::TFileLayerTest::SetUp();
		useSeparator(",");
	}
	void TearDown() override
	{
		StringTable::deleteInstance();
		filetest::TFileLayerTest::TearDown();
	}

	// Order matters: the file is written, the resource scan makes it known, and only then is the
	// old table deleted, so that the next lookup loads the new separator.
	void useSeparator(std::string const& separator)
	{
		Put("assets/strings.xml", tktest::Spreadsheet({{"digitgroupseparator", separator},
			{"numfrancssingular", "%1% franc"}, {"numfrancsplural", "%1% francs"}}));
		TFile::ScanForResources();
		StringTable::deleteInstance();
	}
};

TEST_F(TextsTest, CommaAndMoneyTexts)
{
	// Grouping applies to positive numbers of four digits or more; -5000 stays ungrouped.
	struct Case {
		int n;
		char const* grouped;
	} const cases[] = {
		{0, "0"},
		{999, "999"},
		{1000, "1,000"},
		{1234567, "1,234,567"},
		{1000000000, "1,000,000,000"},
		{INT_MAX, "2,147,483,647"},
		{-5000, "-5000"},
	};
	for (Case const& c : cases)
		EXPECT_EQ(intToCommaString(c.n), str(c.grouped)) << c.n;
	// Only exactly 1 takes the singular text; 0 and negative amounts take the plural. The number
	// put in place of %1% is the grouped one.
	EXPECT_EQ(intToFrancs(1), str("1 franc"));
	EXPECT_EQ(intToFrancs(0), str("0 francs"));
	EXPECT_EQ(intToFrancs(-3), str("-3 francs"));
	EXPECT_EQ(intToFrancs(1500), str("1,500 francs"));

	useSeparator(".");
	EXPECT_EQ(intToCommaString(1234567), str("1.234.567"));
}

TEST(UtilsTest, HexColours)
{
	// Digits are read by position and only lower-case letters count; other characters are worth 0.
	// So the '#' in "#ff800" is not skipped: the pairs are "#f" = 15, "f8" = 248 and "00" = 0.
	struct Case {
		char const* text;
		float r, g, b;
	} const cases[] = {
		{"ff8000", 1.0f, 128 / 255.0f, 0.0f},
		{"FF8000", 0.0f, 128 / 255.0f, 0.0f},
		{"#ff800", 15 / 255.0f, 248 / 255.0f, 0.0f},
		{"0a", 10 / 255.0f, 0.0f, 0.0f}, // too short: the missing digits count as 0
		{"", 0.0f, 0.0f, 0.0f},
	};
	for (Case const& c : cases) {
		str text = c.text;
		// Starting from -1 shows up an output that was never written, since 0 is a valid result.
		float r = -1, g = -1, b = -1;
		hexColourToFloat(text, r, g, b);
		EXPECT_FLOAT_EQ(r, c.r) << c.text;
		EXPECT_FLOAT_EQ(g, c.g) << c.text;
		EXPECT_FLOAT_EQ(b, c.b) << c.text;
	}
	EXPECT_EQ(hexToDecimal('0'), 0);
	EXPECT_EQ(hexToDecimal('9'), 9);
	EXPECT_EQ(hexToDecimal('f'), 15);
	EXPECT_EQ(hexToDecimal('F'), 0);
}

// The hash starts at 5381 and does hash * 33 + byte in 32 bits; its magnitude is then taken modulo
// n + 1, so results run from 0 to n. "abc" hashes to 193485963, and modulo 10000000 that is
// 3485963. With INT_MAX the modulus is 2147483648, beyond an int, and with -1 it would be 0, for
// which the result is 0.
TEST(UtilsTest, StringHashIsFixedOnEveryHost)
{
	struct Case {
		char const* text;
		int n;
		int hash;
	} const cases[] = {
		{"", 9999999, 5381},
		{"abc", 9999999, 3485963},
		{"Player 1", 9999999, 210365},        // negative 32-bit hash
		{"levels/town.xml", 9999999, 7592506},
		{"\xc3\xa9", 9999999, 5857809},       // bytes above 127 count as negative
		{"Doa\xfdt\x7f\xf7", 9999999, 7483648}, // hashes to the most negative value
		{"Doa\xfdt\x7f\xf7", INT_MAX, 0},
		{"Doa\xfdt\x7f\xf7", 99, 48},
		{"abc", 0, 0},
		{"abc", -1, 0},
	};
	for (Case const& c : cases)
		EXPECT_EQ(stringHashMaxSize(c.text, c.n), c.hash) << c.text << " " << c.n;

	// The text is the last digits of the hash, padded with leading zeros to exactly the length
	// asked for.
	EXPECT_EQ(stringHashDigits("Player 1", 7), str("0210365"));
	EXPECT_EQ(stringHashDigits("abc", 5), str("85963"));
	EXPECT_EQ(stringHashDigits("abc", 5).length(), 5u);
	EXPECT_EQ(stringHashDigits("", 2), str("81"));
	EXPECT_EQ(stringHashDigits("abc", 12).length(), 12u);
}

TEST(UtilsTest, FileNames)
{
	// The extension match is case-sensitive and needs a name in front of the extension.
	EXPECT_TRUE(fileHasExtension("a.xml", ".xml"));
	EXPECT_FALSE(fileHasExtension(".xml", ".xml"));
	EXPECT_FALSE(fileHasExtension("A.XML", ".xml"));
	EXPECT_FALSE(fileHasExtension("", ""));
	// The cut falls after the last '/', '\\' or ':', so the "user:" prefix goes as a folder does.
	// For extensions only the last dot counts.
	EXPECT_EQ(stripFolder("graphics/ui/a.png"), str("a.png"));
	EXPECT_EQ(stripFolder("user:options.xml"), str("options.xml"));
	EXPECT_EQ(stripFolder("a\\b"), str("b"));
	EXPECT_EQ(stripFolder("plain"), str("plain"));
	EXPECT_EQ(stripFolder("ends/"), str(""));
	EXPECT_EQ(stripExtension("a.b.png"), str("a.b"));
	EXPECT_EQ(stripExtension("noext"), str("noext"));
}

TEST(UtilsTest, Geometry)
{
	// Edges belong to the rectangles, so sharing a single corner point is an intersection.
	EXPECT_TRUE(rectIntersect(0, 0, 10, 10, 10, 10, 20, 20));
	EXPECT_FALSE(rectIntersect(0, 0, 10, 10, 10.01, 0, 20, 10));
	EXPECT_DOUBLE_EQ(distanceBetweenPoints(0, 0, 3, 4), 5);
	EXPECT_DOUBLE_EQ(distanceBetweenPoints(Vector2d(1, 1), Vector2d(4, 5)), 5);

	struct Case {
		double x1, y1, x2, y2, x3, y3, x4, y4;
		bool crosses;
	} const cases[] = {
		{0, 0, 10, 10, 0, 10, 10, 0, true},   // an X
		{0, 0, 10, 0, 10, 0, 10, 10, true},   // meeting at an end
		{0, 0, 10, 0, 0, 1, 10, 1, false},    // parallel
		{0, 0, 10, 0, 5, 0, 15, 0, false},    // collinear counts as parallel
		{0, 0, 1, 1, 5, 0, 5, 10, false},     // apart
		{0, 0, 10, 0, 5, -5, 5, -0.1, false}, // would cross if longer
	};
	for (Case const& c : cases)
		EXPECT_EQ(lineSegmentIntersect(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.crosses)
			<< c.x1 << "," << c.y1 << " " << c.x3 << "," << c.y3;
}

TEST(UtilsTest, PositionalVolume)
{
	// The normal volume is full up to 50 and falls linearly to 0 at 600: at 325 it is 1 - 275 /
	// 550 = 0.5. The loud one is full up to 200 and reaches 0 at 800: at 500 it is 1 - 300 / 600 =
	// 0.5.
	struct Case {
		double distance;
		float normal, loud;
	} const cases[] = {
		{0, 1, 1},
		{49.9, 1, 1},
		{50, 1, 1},
		{325, 0.5f, 1 - 125 / 600.0f},
		{500, 100 / 550.0f, 0.5f},
		{600, 0, 1 - 400 / 600.0f},
		{800, 0, 0},
		{5000, 0, 0},
	};
	for (Case const& c : cases) {
		float volume = -1, pan = -1;
		getVolumeAndPan(Vector2d(10, 20), Vector2d(10 + c.distance, 20), volume, pan);
		EXPECT_NEAR(volume, c.normal, 1e-6) << c.distance;
		EXPECT_EQ(pan, 0.0f);
		// The offset is moved to the y axis and to the other point, as only the distance should
		// matter.
		getVolumeAndPanLoud(Vector2d(10, 20 + c.distance), Vector2d(10, 20), volume, pan);
		EXPECT_NEAR(volume, c.loud, 1e-6) << c.distance;
		EXPECT_EQ(pan, 0.0f);
	}
}

class UtilsFileTest : public filetest::TFileLayerTest {};

TEST_F(UtilsFileTest, ExistsAndDelete)
{
	ASSERT_TRUE(WriteLogical("user:there.txt", "x"));
	EXPECT_TRUE(fileExists("user:there.txt"));
	EXPECT_FALSE(fileExists("user:absent.txt"));
	EXPECT_TRUE(deleteFile("user:there.txt"));
	EXPECT_FALSE(fileExists("user:there.txt"));
	// Deleting a file that is already gone reports failure.
	EXPECT_FALSE(deleteFile("user:there.txt"));
}

} // namespace
