#include "mkbody.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace mkbody {

namespace {

// ---- animation types ----

struct Group {
	char const* prefix;
	double length;
};

// The groups that come in the five drawn directions.
Group const kGroups[] = {
	{"fight_aim_pistol", 1.0},     {"fight_aim_rifle", 1.0},      {"fight_en_garde", 1.0},
	{"fight_extend_c", 0.23},      {"fight_extend_l", 0.23},      {"fight_extend_r", 0.23},
	{"fight_lunge_c", 0.46},       {"fight_lunge_l", 0.46},       {"fight_lunge_r", 0.46},
	{"fight_parry_a", 0.23},       {"fight_parry_b", 0.23},       {"fight_parry_c", 0.46},
	{"fight_parry_d", 0.46},       {"horse_no_rider_stand", 1.0}, {"horse_no_rider_trot", 1.0},
	{"horse_rider_stand", 1.0},    {"horse_rider_trot", 1.0},     {"stand", 1.0},
	{"walk", 1.0},
};

char const* const kDirections[] = {"down", "left", "left_down", "left_up", "up"};

bool StartsWith(std::string const& s, std::string const& prefix)
{
	return s.compare(0, prefix.size(), prefix) == 0;
}

// ---- geometry ----

struct V3 {
	double x = 0, y = 0, z = 0; // to the body's right, up, forward
};

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
V3 Lerp(V3 a, V3 b, double t) { return a + (b - a) * t; }
V3 Norm(V3 a)
{
	double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
	return l > 0 ? a * (1.0 / l) : a;
}

// A drawn facing: the forward direction on the ground, as screen x and depth toward the viewer.
struct Facing {
	std::string name;
	double fx = 0, fd = 0;
};

Facing FacingNamed(std::string const& name)
{
	double const h = std::sqrt(0.5);
	if (name == "down")
		return {name, 0, 1};
	if (name == "left")
		return {name, -1, 0};
	if (name == "left_down")
		return {name, -h, h};
	if (name == "left_up")
		return {name, -h, -h};
	return {"up", 0, -1};
}

// A point on the screen, relative to the sprite's position, with its depth (larger is nearer).
struct P2 {
	double x = 0, y = 0, d = 0;
};

// How deep the ground shows: a step toward the viewer moves a point down half a step.
double const kDepthSlope = 0.5;

struct Projector {
	Facing f;
	double ground = 30; // the feet's y below the sprite's position

	P2 operator()(V3 p) const
	{
		// The body's right is the forward direction turned a quarter clockwise on the ground.
		double rx = -f.fd, rd = f.fx;
		double X = p.x * rx + p.z * f.fx;
		double D = p.x * rd + p.z * f.fd;
		return {X, ground - p.y + D * kDepthSlope, D};
	}
	// The width across the screen of a body part x wide and z deep.
	double across(double wx, double wz) const
	{
		return std::sqrt(wx * f.fd * wx * f.fd + wz * f.fx * wz * f.fx);
	}
};

// Half pixels: shapes that move by whole pixels then draw the same picture.
double Snap(double v) { return std::floor(v * 2.0 + 0.5) / 2.0; }

struct Prim {
	enum Kind { kLine, kDisc, kPoly } kind = kLine;
	std::vector<P2> pts;
	double size = 0; // thickness of a line, radius of a disc
	std::string colour;
	double depth = 0;
};

// The convex hull of projected points (monotone chain), counter-clockwise.
std::vector<P2> Hull(std::vector<P2> p)
{
	std::sort(p.begin(), p.end(), [](P2 const& a, P2 const& b) {
		return a.x < b.x || (a.x == b.x && a.y < b.y);
	});
	if (p.size() < 3)
		return p;
	auto cross = [](P2 const& o, P2 const& a, P2 const& b) {
		return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
	};
	std::vector<P2> h(2 * p.size());
	size_t k = 0;
	for (size_t i = 0; i < p.size(); ++i) {
		while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
			--k;
		h[k++] = p[i];
	}
	for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
		while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0)
			--k;
		h[k++] = p[i - 1];
	}
	h.resize(k - 1);
	return h;
}

// The shapes of one layer in one frame.
class Canvas {
public:
	explicit Canvas(Projector const& p) : proj(p) {}

	void line(V3 a, V3 b, double t, char const* c)
	{
		Prim p;
		p.kind = Prim::kLine;
		p.pts.push_back(snapped(a));
		p.pts.push_back(snapped(b));
		p.size = t;
		p.colour = c;
		p.depth = (p.pts[0].d + p.pts[1].d) / 2;
		prims.push_back(p);
	}
	void disc(V3 c, double r, char const* colour)
	{
		Prim p;
		p.kind = Prim::kDisc;
		p.pts.push_back(snapped(c));
		p.size = r;
		p.colour = colour;
		p.depth = p.pts[0].d;
		prims.push_back(p);
	}
	// The outline of the points' projection, e.g. of rings around a body part.
	void hull(std::vector<V3> const& pts, char const* colour)
	{
		Prim p;
		p.kind = Prim::kPoly;
		double d = 0;
		for (V3 const& v : pts) {
			P2 q = snapped(v);
			p.pts.push_back(q);
			d += q.d;
		}
		p.pts = Hull(p.pts);
		p.colour = colour;
		p.depth = pts.empty() ? 0 : d / double(pts.size());
		prims.push_back(p);
	}
	// Only what faces the viewer: true when the point lies nearer than the reference.
	bool faces(V3 point, V3 reference) const { return proj(point).d > proj(reference).d + 0.5; }
	double depth(V3 p) const { return proj(p).d; }
	// Draws the shapes far to near (the order they were given breaks ties).
	void sortByDepth()
	{
		std::stable_sort(prims.begin(), prims.end(),
		                 [](Prim const& a, Prim const& b) { return a.depth < b.depth; });
	}

	Projector proj;
	std::vector<Prim> prims;

private:
	P2 snapped(V3 v) const
	{
		P2 q = proj(v);
		q.x = Snap(q.x);
		q.y = Snap(q.y);
		return q;
	}
};

// An ellipse ring of points around a centre, x wide and z deep, level with the ground or,
// for a falling body, tipped back by its fall (radians).
std::vector<V3> Ring(V3 c, double rx, double rz, double fall = 0, int n = 10)
{
	std::vector<V3> out;
	double cf = std::cos(fall), sf = std::sin(fall);
	for (int i = 0; i < n; ++i) {
		double a = 2.0 * M_PI * i / n;
		double x = rx * std::cos(a), z = rz * std::sin(a);
		out.push_back({c.x + x, c.y + z * sf, c.z + z * cf});
	}
	return out;
}

std::vector<V3> Join(std::vector<V3> a, std::vector<V3> const& b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A short cylinder of radius r around the segment a to b: its hull has flat ends, where a
// thick line would round them off over whatever lies beyond (a cuff over the hand).
std::vector<V3> Tube(V3 a, V3 b, double r, int n = 8)
{
	V3 d = Norm(b - a);
	V3 u = Cross(d, {0, 0, 1});
	if (u.x * u.x + u.y * u.y + u.z * u.z < 0.01)
		u = Cross(d, {1, 0, 0});
	u = Norm(u);
	V3 v = Cross(d, u);
	std::vector<V3> out;
	for (int i = 0; i < n; ++i) {
		double t = 2.0 * M_PI * i / n;
		V3 off = u * (r * std::cos(t)) + v * (r * std::sin(t));
		out.push_back(a + off);
		out.push_back(b + off);
	}
	return out;
}

// ---- poses ----

// Index 0 is the body's left, 1 its right.
struct Pose {
	double hipY = 26, hipZ = 0, chestZ = 0;
	V3 knee[2] = {{-4.5, 13, 0.5}, {4.5, 13, 0.5}};
	V3 foot[2] = {{-4.5, 1, 0}, {4.5, 1, 0}};
	V3 elbow[2] = {{-8.5, 34, 0}, {8.5, 34, 0}};
	V3 hand[2] = {{-9, 26, 1}, {9, 26, 1}};
	V3 sword = {0.15, -0.55, 0.8};  // the drawn blade's direction from the hand
	V3 pistol = {0.05, -0.8, 0.6};  // the drawn pistol's barrel
	bool rifleHeld = false;         // the rifle at the shoulder, aimed
	V3 rifleButt, rifleDir;
	double fall = 0;                // degrees fallen backward
	double lift = 0;                // the whole figure raised
	double ground = 30;             // see Projector
};

// The joints of a pose, fallen and raised.
struct Body {
	V3 pelvis, chest, neck, head;
	V3 hip[2], knee[2], foot[2], shoulder[2], elbow[2], hand[2];
	V3 toeDir;
	V3 sword, pistol, rifleButt, rifleDir;
	double hipY = 0;
	double headZ = 0;
	V3 up = {0, 1, 0}, fwd = {0, 0, 1};

	// Puts a point of the standing pose in place.
	V3 place(V3 p) const { return rot(p) + V3{0, lift, 0}; }
	V3 rot(V3 p) const
	{
		double c = std::cos(fall), s = std::sin(fall);
		return {p.x, p.y * c + p.z * s, p.z * c - p.y * s};
	}
	double fall = 0;
	double lift = 0;
};

Body MakeBody(Pose const& p)
{
	Body b;
	b.fall = p.fall * M_PI / 180.0;
	b.lift = p.lift;
	b.hipY = p.hipY;
	auto at = [&](V3 v) { return b.place(v); };
	b.pelvis = at({0, p.hipY, p.hipZ});
	b.chest = at({0, p.hipY + 15, p.chestZ});
	b.neck = at({0, p.hipY + 19, p.chestZ});
	b.head = at({0, p.hipY + 26, p.chestZ + 0.5});
	for (int i = 0; i < 2; ++i) {
		double side = i == 0 ? -1 : 1;
		b.hip[i] = at({side * 4, p.hipY, p.hipZ});
		b.shoulder[i] = at({side * 7, p.hipY + 17, p.chestZ});
		b.knee[i] = at(p.knee[i]);
		b.foot[i] = at(p.foot[i]);
		b.elbow[i] = at(p.elbow[i]);
		b.hand[i] = at(p.hand[i]);
	}
	b.up = b.rot({0, 1, 0});
	b.fwd = b.rot({0, 0, 1});
	b.toeDir = b.fwd;
	b.sword = Norm(b.rot(p.sword));
	b.pistol = Norm(b.rot(p.pistol));
	if (p.rifleHeld) {
		b.rifleButt = at(p.rifleButt);
		b.rifleDir = Norm(b.rot(p.rifleDir));
	} else {
		// Carried upright beside the right arm.
		b.rifleDir = Norm(b.rot({0.05, 1, 0.2}));
		b.rifleButt = b.hand[1] + b.rot({0, -5, 0.5});
	}
	return b;
}

struct FramePose {
	Pose pose;
	double weight = 1;
};

Pose Guard()
{
	Pose p;
	p.hipY = 25;
	p.chestZ = 0.5;
	p.foot[1] = {4, 1, 7};
	p.knee[1] = {4.5, 12, 6};
	p.foot[0] = {-4.5, 1, -6};
	p.knee[0] = {-5, 12, -2.5};
	p.elbow[1] = {8.5, 36, 5};
	p.hand[1] = {7.5, 37, 11.5};
	p.elbow[0] = {-9, 42, -4};
	p.hand[0] = {-6.5, 48, -6};
	p.sword = {0.3, 0.45, 0.85};
	return p;
}

// The side of a thrust: centre, left or right.
double ThrustX(char side) { return side == 'l' ? 2.5 : side == 'r' ? 8 : 5; }
V3 ThrustDir(char side)
{
	return side == 'l' ? V3{-0.4, 0.08, 0.92} : side == 'r' ? V3{0.4, 0.08, 0.92} : V3{0, 0.08, 1};
}

Pose Riding()
{
	Pose p;
	p.ground = 35;
	p.hipY = 39;
	p.knee[0] = {-7.5, 31, 4.5};
	p.knee[1] = {7.5, 31, 4.5};
	p.foot[0] = {-7, 22, 1.5};
	p.foot[1] = {7, 22, 1.5};
	p.elbow[0] = {-8, 48, 3};
	p.elbow[1] = {8, 48, 3};
	p.hand[0] = {-3.5, 45, 9};
	p.hand[1] = {3.5, 45, 9};
	p.sword = {0.2, 0.1, 0.95};
	return p;
}

// The frames of an animation type for the human figure.
std::vector<FramePose> HumanFrames(std::string const& type)
{
	std::vector<FramePose> out;
	if (StartsWith(type, "stand_")) {
		out.push_back({Pose(), 1});
	} else if (StartsWith(type, "walk_")) {
		// Right foot down at a quarter of the first half, left foot at the second half's.
		for (int k = 0; k < 4; ++k) {
			Pose p;
			int lead = k < 2 ? 1 : 0, back = 1 - lead;
			double sl = lead == 0 ? -1 : 1, sb = -sl;
			if (k % 2 == 0) {
				p.foot[lead] = {sl * 4.5, 1, 7};
				p.knee[lead] = {sl * 4.5, 13, 4.5};
				p.foot[back] = {sb * 4.5, 2.5, -6};
				p.knee[back] = {sb * 4.5, 13, -1.5};
				p.hand[back] = {sb * 9, 27, 6};
				p.elbow[back] = {sb * 8.5, 34, 3};
				p.hand[lead] = {sl * 9, 27, -5};
				p.elbow[lead] = {sl * 8.5, 34, -2};
				p.lift = -1;
			} else {
				p.foot[lead] = {sl * 4.5, 1, -1};
				p.knee[lead] = {sl * 4.5, 13, 0};
				p.foot[back] = {sb * 4.5, 5, 0};
				p.knee[back] = {sb * 4.5, 14, 4};
			}
			out.push_back({p, 1});
		}
	} else if (StartsWith(type, "fight_en_garde_")) {
		Pose p = Guard();
		out.push_back({p, 1});
		p.lift = -1;
		out.push_back({p, 1});
	} else if (StartsWith(type, "fight_extend_")) {
		char side = type[13];
		out.push_back({Guard(), 1});
		Pose p = Guard();
		p.chestZ = 1.5;
		p.elbow[1] = {7, 41, 9};
		p.hand[1] = {ThrustX(side), 41, 17};
		p.sword = ThrustDir(side);
		out.push_back({p, 2});
	} else if (StartsWith(type, "fight_lunge_")) {
		char side = type[12];
		Pose p = Guard();
		out.push_back({p, 1});
		p.hipY = 21;
		p.hipZ = 3;
		p.chestZ = 6;
		p.foot[1] = {4, 1, 16};
		p.knee[1] = {4.5, 10, 13};
		p.foot[0] = {-4.5, 1, -9};
		p.knee[0] = {-4.5, 11, -4};
		p.elbow[1] = {6.5, 37, 14};
		p.hand[1] = {ThrustX(side), 37, 22};
		p.elbow[0] = {-8, 36, -6};
		p.hand[0] = {-8, 38, -13};
		p.sword = ThrustDir(side);
		out.push_back({p, 3});
	} else if (StartsWith(type, "fight_parry_")) {
		char kind = type[12];
		Pose p = Guard();
		out.push_back({p, 1});
		if (kind == 'a') {
			p.elbow[1] = {8, 40, 6};
			p.hand[1] = {5, 46, 9};
			p.sword = {-0.6, 0.75, 0.3};
		} else if (kind == 'b') {
			p.elbow[1] = {10, 40, 5};
			p.hand[1] = {10, 45, 8};
			p.sword = {0.55, 0.8, 0.25};
		} else if (kind == 'c') {
			p.elbow[1] = {8, 33, 6};
			p.hand[1] = {4, 33, 10};
			p.sword = {-0.55, -0.55, 0.63};
		} else {
			p.elbow[1] = {10, 33, 5};
			p.hand[1] = {10, 32, 9};
			p.sword = {0.5, -0.6, 0.62};
		}
		out.push_back({p, kind == 'a' || kind == 'b' ? 1.5 : 3});
	} else if (StartsWith(type, "fight_aim_pistol_")) {
		Pose p;
		p.foot[1] = {4, 1, 3};
		p.knee[1] = {4.2, 13, 2};
		p.foot[0] = {-4.5, 1, -3};
		p.knee[0] = {-4.5, 13, -1};
		p.elbow[1] = {7, 42, 7};
		p.hand[1] = {6, 42, 14};
		p.pistol = {0, 0.05, 1};
		out.push_back({p, 1});
	} else if (StartsWith(type, "fight_aim_rifle_")) {
		Pose p;
		p.foot[1] = {4, 1, 3};
		p.knee[1] = {4.2, 13, 2};
		p.foot[0] = {-4.5, 1, -3};
		p.knee[0] = {-4.5, 13, -1};
		p.rifleHeld = true;
		p.rifleButt = {6, 41, 1};
		p.rifleDir = {-0.1, 0.02, 1};
		p.hand[1] = {6, 39, 4};
		p.elbow[1] = {9.5, 36, 1};
		p.hand[0] = {1, 40, 14};
		p.elbow[0] = {-6, 37, 7};
		out.push_back({p, 1});
	} else if (type == "sit_left") {
		Pose p;
		p.hipY = 18;
		p.hipZ = -1;
		p.chestZ = -1;
		p.knee[0] = {-4, 18, 7};
		p.knee[1] = {4, 18, 7};
		p.foot[0] = {-4, 1, 8};
		p.foot[1] = {4, 1, 8};
		p.elbow[0] = {-8, 27, 1};
		p.elbow[1] = {8, 27, 1};
		p.hand[0] = {-5, 20, 6};
		p.hand[1] = {5, 20, 6};
		out.push_back({p, 1});
	} else if (StartsWith(type, "die_")) {
		double const angles[] = {0, 35, 70, 90};
		double const weights[] = {1, 1, 1, 4};
		for (int k = 0; k < 4; ++k) {
			Pose p;
			p.fall = angles[k];
			p.hand[0] = {-11, 28, 0};
			p.hand[1] = {11, 28, 0};
			p.elbow[0] = {-10, 35, 0};
			p.elbow[1] = {10, 35, 0};
			if (k > 0) {
				p.knee[0] = {-4.5, 13, 2};
				p.knee[1] = {4.5, 13, 2};
			}
			out.push_back({p, weights[k]});
		}
	} else if (StartsWith(type, "horse_rider_stand_")) {
		out.push_back({Riding(), 1});
	} else if (StartsWith(type, "horse_rider_trot_")) {
		for (int k = 0; k < 4; ++k) {
			Pose p = Riding();
			p.lift = k % 2 == 0 ? 1 : 0;
			out.push_back({p, 1});
		}
	}
	return out;
}

// ---- the horse ----

struct HorsePose {
	double lift = 0;
	double headDrop = 0;
	double swing[4] = {0, 0, 0, 0}; // front left, front right, back left, back right
	double raise[4] = {0, 0, 0, 0};
};

std::vector<HorsePose> HorseFrames(std::string const& type)
{
	std::vector<HorsePose> out;
	bool grazing = StartsWith(type, "horse_no_rider_");
	if (type.find("_stand_") != std::string::npos) {
		HorsePose h;
		h.headDrop = grazing ? 4 : 0;
		out.push_back(h);
	} else {
		// A trot: the diagonal pairs swing forward in turn.
		for (int k = 0; k < 4; ++k) {
			HorsePose h;
			double s = k == 0 ? 1 : k == 2 ? -1 : 0;
			h.lift = k % 2 == 0 ? 1 : 0;
			h.headDrop = k % 2 == 0 ? 1 : 0;
			h.swing[0] = h.swing[3] = 5 * s;
			h.swing[1] = h.swing[2] = -5 * s;
			if (k == 0) {
				h.raise[0] = h.raise[3] = 3;
			} else if (k == 2) {
				h.raise[1] = h.raise[2] = 3;
			}
			out.push_back(h);
		}
	}
	return out;
}

// ---- colours ----

char const* const kSkin = "#f0c6a0";
char const* const kCloth = "#eeeeee";      // tinted by the bundle's colour
char const* const kClothShade = "#c4c4c4";
char const* const kHair = "#e4e4e4";
char const* const kEye = "#2a1a10";
char const* const kMouth = "#a85848";
char const* const kSteel = "#dde2ea";
char const* const kGold = "#c9a040";
char const* const kGrip = "#5a3a22";
char const* const kScabbard = "#4a3020";
char const* const kGunMetal = "#55555f";
char const* const kGunWood = "#7a4a25";
char const* const kHoof = "#3a3a3a";
char const* const kOutline = "#2a1c14";

// ---- pieces ----

enum class Part { LegL, LegR, Torso, ArmL, ArmR, Head, Scabbard, Back, BeltFront, Horse };

enum class Kind {
	Torso, Head, Hand, Arm, Leg, Hair, Shirt, Doublet, Skirt, Belt, Sleeve, DoubletSleeve,
	Breeches, Boot, BootsPair, HatPlain, HatTricorne, Beard, Mustache, Beret, HatSimple, Feather,
	FancyShirt, FancySleeve, ArmStripe, TorsoStripe, LegStripe, BaggyBreeches, Collar, Sash,
	Glove, CuffPlain, CuffFancy, SockBoot, FancyBoot, Tabard, TabardOverlay, SwordSheathed,
	SwordDrawn, PistolSheathed, PistolDrawn, RifleSheathed, RifleDrawn, HorseBodyBack,
	HorseBodyFront, HorseLegBack, HorseLegFront, HorseTail, HorseMane, HorseSaddle, HorseBridle,
	HorseStirrup
};

struct Piece {
	char const* name;
	Kind kind;
	int side;       // 0 left, 1 right (for limbs); the style of hair, beards, feathers, collars
	int order;      // its place among the layers of its body part
};

enum HairStyle { kShort, kMedium, kLong, kCurly };
enum BeardStyle { kFull, kGoatee, kChinStrap };
enum MustacheStyle { kBushy, kCurled };
enum FeatherStyle { kSmallFeather, kPlainFeather, kPlume };
enum CollarStyle { kFlatCollar, kFallingCollar, kRuff };

Piece const kPieces[] = {
	// Skin.
	{"nm_torso", Kind::Torso, 0, 0},
	{"nm_head", Kind::Head, 0, 0},
	{"nm_hand_left", Kind::Hand, 0, 5},
	{"nm_hand_right", Kind::Hand, 1, 5},
	{"nm_arm_left", Kind::Arm, 0, 0},
	{"nm_arm_right", Kind::Arm, 1, 0},
	{"nm_leg_left", Kind::Leg, 0, 0},
	{"nm_leg_right", Kind::Leg, 1, 0},
	// Hair.
	{"hair_short", Kind::Hair, kShort, 1},
	{"hair_medium", Kind::Hair, kMedium, 1},
	{"hair_long", Kind::Hair, kLong, 1},
	{"hair_curly", Kind::Hair, kCurly, 1},
	// Clothes.
	{"shirt_plain_torso", Kind::Shirt, 0, 1},
	{"doublet_plain_torso", Kind::Doublet, 0, 2},
	{"skirt_long", Kind::Skirt, 0, 4},
	{"belt", Kind::Belt, 0, 5},
	{"shirt_plain_arm_left", Kind::Sleeve, 0, 1},
	{"shirt_plain_arm_right", Kind::Sleeve, 1, 1},
	{"doublet_plain_arm_left", Kind::DoubletSleeve, 0, 2},
	{"doublet_plain_arm_right", Kind::DoubletSleeve, 1, 2},
	{"pant_sabrenaut_left", Kind::Breeches, 0, 1},
	{"pant_sabrenaut_right", Kind::Breeches, 1, 1},
	{"boot_plain_left", Kind::Boot, 0, 2},
	{"boot_plain_right", Kind::Boot, 1, 2},
	{"boots_brown", Kind::BootsPair, 0, 2},
	{"hat_plain", Kind::HatPlain, 0, 3},
	{"hat_tricorne", Kind::HatTricorne, 0, 3},
	// Faces and garments of the randomly dressed characters. Within a body part the orders
	// stack them: on the torso shirt, doublet, stripe, tabard, its emblem and belt, sash; on
	// an arm sleeve, doublet sleeve, puffed sleeve, stripe, hand, cuff, glove. Collars go with
	// the head, under it and the hair before a face, so that they lie over the shoulders.
	{"beard_a", Kind::Beard, kFull, 2},
	{"beard_b", Kind::Beard, kGoatee, 2},
	{"beard_c", Kind::Beard, kChinStrap, 2},
	{"mustache_a", Kind::Mustache, kBushy, 3},
	{"mustache_b", Kind::Mustache, kCurled, 3},
	{"beret", Kind::Beret, 0, 3},
	{"hat_simple", Kind::HatSimple, 0, 3},
	{"feather_hat_small", Kind::Feather, kSmallFeather, 4},
	{"feather_hat_plain", Kind::Feather, kPlainFeather, 4},
	{"feather_hat_fancy", Kind::Feather, kPlume, 4},
	{"shirt_fancy_torso", Kind::FancyShirt, 0, 1},
	{"stripe_plain_torso", Kind::TorsoStripe, 0, 3},
	{"tabbard", Kind::Tabard, 0, 4},
	{"tabbard_overlay", Kind::TabardOverlay, 0, 5},
	{"sashbelt", Kind::Sash, 0, 6},
	{"collar_plain", Kind::Collar, kFlatCollar, -2},
	{"collar_big", Kind::Collar, kFallingCollar, -2},
	{"collar_fancy", Kind::Collar, kRuff, -2},
	{"shirt_fancy_arm_left", Kind::FancySleeve, 0, 3},
	{"shirt_fancy_arm_right", Kind::FancySleeve, 1, 3},
	{"stripe_plain_arm_left", Kind::ArmStripe, 0, 4},
	{"stripe_plain_arm_right", Kind::ArmStripe, 1, 4},
	{"cuff_plain_arm_left", Kind::CuffPlain, 0, 6},
	{"cuff_plain_arm_right", Kind::CuffPlain, 1, 6},
	{"cuff_fancy_arm_left", Kind::CuffFancy, 0, 6},
	{"cuff_fancy_arm_right", Kind::CuffFancy, 1, 6},
	{"glove_plain_left", Kind::Glove, 0, 7},
	{"glove_plain_right", Kind::Glove, 1, 7},
	{"pant_baggy_left", Kind::BaggyBreeches, 0, 1},
	{"pant_baggy_right", Kind::BaggyBreeches, 1, 1},
	{"stripe_plain_leg_left", Kind::LegStripe, 0, 2},
	{"stripe_plain_leg_right", Kind::LegStripe, 1, 2},
	{"boot_sock_left", Kind::SockBoot, 0, 2},
	{"boot_sock_right", Kind::SockBoot, 1, 2},
	{"boot_fancy_left", Kind::FancyBoot, 0, 2},
	{"boot_fancy_right", Kind::FancyBoot, 1, 2},
	// Weapons, sheathed and drawn.
	{"sword_sheathed", Kind::SwordSheathed, 0, 0},
	{"sword_drawn", Kind::SwordDrawn, 1, 3},
	{"pistol_sheathed", Kind::PistolSheathed, 0, 0},
	{"pistol_drawn", Kind::PistolDrawn, 1, 3},
	{"rifle_sheathed", Kind::RifleSheathed, 0, 0},
	{"rifle_drawn", Kind::RifleDrawn, 1, 3},
	// The horse and its tack (the game's horse asks for these names, "stirup" included).
	{"horse_body_back", Kind::HorseBodyBack, 0, 0},
	{"horse_body_front", Kind::HorseBodyFront, 0, 0},
	{"horse_leg_back", Kind::HorseLegBack, 0, 0},
	{"horse_leg_front", Kind::HorseLegFront, 0, 0},
	{"horse_tail", Kind::HorseTail, 0, 0},
	{"horse_mane", Kind::HorseMane, 0, 0},
	{"saddle", Kind::HorseSaddle, 0, 0},
	{"bridle", Kind::HorseBridle, 0, 0},
	{"stirup", Kind::HorseStirrup, 0, 0},
};

bool IsHorse(Kind k) { return k >= Kind::HorseBodyBack; }

// The drawing priority of a horse piece in a drawn direction. The game draws a horse in two
// halves: the pieces up to 549 with the rear half (behind anyone standing at the flank), the
// others with the front half, the rider slotted in at 1200 facing down, 1300 down-left and
// up, 1400 left and up-left. So the far end of the horse goes below 550, and what lies
// nearer the viewer than the rider above the rider's priority.
int HorsePriority(Kind k, std::string const& direction)
{
	//                       body back, body front, leg back, leg front, tail, mane, saddle, bridle, stirrup
	static int const kDown[] = {600, 1250, 150, 1220, 100, 1240, 700, 1260, 1210};
	static int const kLeft[] = {700, 710, 600, 610, 500, 720, 800, 730, 1450};
	static int const kLeftDown[] = {600, 1350, 150, 1320, 100, 1340, 700, 1360, 1310};
	static int const kLeftUp[] = {600, 100, 1405, 150, 1460, 110, 700, 90, 1450};
	static int const kUp[] = {600, 100, 1305, 150, 1320, 110, 700, 90, 1310};
	int const* row = direction == "down" ? kDown : direction == "left" ? kLeft
	                 : direction == "left_down" ? kLeftDown : direction == "left_up" ? kLeftUp
	                                                                  : kUp;
	return row[int(k) - int(Kind::HorseBodyBack)];
}

Part PartOf(Piece const& p, Body const& b, Canvas const& c)
{
	switch (p.kind) {
	case Kind::Torso:
	case Kind::Shirt:
	case Kind::Doublet:
	case Kind::Skirt:
	case Kind::Belt:
	case Kind::FancyShirt:
	case Kind::TorsoStripe:
	case Kind::Tabard:
	case Kind::TabardOverlay:
	case Kind::Sash:
		return Part::Torso;
	case Kind::Head:
	case Kind::Hair:
	case Kind::HatPlain:
	case Kind::HatTricorne:
	case Kind::Beard:
	case Kind::Mustache:
	case Kind::Beret:
	case Kind::HatSimple:
	case Kind::Feather:
	case Kind::Collar: // over the shoulders and arms, under the chin
		return Part::Head;
	case Kind::Hand:
	case Kind::Arm:
	case Kind::Sleeve:
	case Kind::DoubletSleeve:
	case Kind::FancySleeve:
	case Kind::ArmStripe:
	case Kind::CuffPlain:
	case Kind::CuffFancy:
	case Kind::Glove:
		return p.side == 0 ? Part::ArmL : Part::ArmR;
	case Kind::Leg:
	case Kind::Breeches:
	case Kind::Boot:
	case Kind::BaggyBreeches:
	case Kind::LegStripe:
	case Kind::SockBoot:
	case Kind::FancyBoot:
		return p.side == 0 ? Part::LegL : Part::LegR;
	case Kind::BootsPair:
		// With the nearer leg.
		return c.depth(b.knee[0]) >= c.depth(b.knee[1]) ? Part::LegL : Part::LegR;
	case Kind::SwordDrawn:
	case Kind::PistolDrawn:
	case Kind::RifleDrawn:
		return Part::ArmR;
	case Kind::SwordSheathed:
		return Part::Scabbard;
	case Kind::RifleSheathed:
		return Part::Back;
	case Kind::PistolSheathed:
		return Part::BeltFront;
	default:
		return Part::Horse;
	}
}

// Which pieces show in which animation types (a null entry shows nothing).
bool Shows(Piece const& p, std::string const& type)
{
	bool horseType = StartsWith(type, "horse_");
	if (IsHorse(p.kind))
		return horseType;
	if (StartsWith(type, "horse_no_rider_"))
		return false;
	bool fencing = StartsWith(type, "fight_") && !StartsWith(type, "fight_aim_");
	bool common = StartsWith(type, "stand_") || StartsWith(type, "walk_") ||
	              StartsWith(type, "die_") || StartsWith(type, "horse_rider_") ||
	              type == "sit_left";
	switch (p.kind) {
	case Kind::SwordDrawn:
		return common || fencing;
	case Kind::PistolDrawn:
		return common || StartsWith(type, "fight_aim_pistol_");
	case Kind::RifleDrawn:
		return common || StartsWith(type, "fight_aim_rifle_");
	default:
		return true;
	}
}

// The shapes of a human piece.
void DrawHuman(Piece const& p, Body const& b, Canvas& c)
{
	int const i = p.side;
	switch (p.kind) {
	case Kind::Torso: {
		c.line(b.neck, Lerp(b.pelvis, b.chest, 0.95), 4.5, kSkin);
		V3 top = Lerp(b.pelvis, b.chest, 1.1), waist = Lerp(b.pelvis, b.chest, 0.1);
		c.hull(Join(Join(Ring(top, 6.5, 3.8, b.fall), Ring(Lerp(b.pelvis, b.chest, 0.85), 7, 4.2, b.fall)),
		            Ring(waist, 5.5, 3.8, b.fall)),
		       kSkin);
		break;
	}
	case Kind::Shirt:
	case Kind::Doublet: {
		double grow = p.kind == Kind::Shirt ? 0.7 : 1.1;
		double low = p.kind == Kind::Shirt ? -0.05 : -0.12;
		V3 top = Lerp(b.pelvis, b.chest, 1.12), bottom = Lerp(b.pelvis, b.chest, low);
		c.hull(Join(Join(Ring(top, 6.5 + grow, 3.8 + grow, b.fall),
		                 Ring(Lerp(b.pelvis, b.chest, 0.85), 7 + grow, 4.2 + grow, b.fall)),
		            Ring(bottom, 6 + grow, 4.2 + grow, b.fall)),
		       kCloth);
		V3 front = b.chest + b.fwd * (4.6 + grow);
		if (c.faces(front, b.chest)) {
			if (p.kind == Kind::Shirt) {
				c.line(front + b.up * 2, front + b.up * -3, 1.0, kClothShade);
			} else {
				for (int k = 0; k < 4; ++k)
					c.disc(front + b.up * (1.5 - 3.5 * k), 0.7, kClothShade);
			}
		}
		break;
	}
	case Kind::Skirt: {
		V3 hem = b.place({0, 3, 0});
		c.hull(Join(Ring(Lerp(b.pelvis, b.chest, 0.15), 6.3, 4.6, b.fall), Ring(hem, 10, 8, b.fall)), kCloth);
		break;
	}
	case Kind::Belt: {
		V3 w = Lerp(b.pelvis, b.chest, 0.02);
		c.hull(Join(Ring(w + b.up * -1.0, 6.9, 5.0, b.fall), Ring(w + b.up * 1.0, 6.9, 5.0, b.fall)), kCloth);
		V3 buckle = w + b.fwd * 5.0;
		if (c.faces(buckle, w))
			c.disc(buckle, 1.2, kGold);
		break;
	}
	case Kind::Head: {
		c.disc(b.head, 6.5, kSkin);
		V3 nose = b.head + b.up * -1.0 + b.fwd * 6.4;
		if (c.depth(nose) >= c.depth(b.head) - 0.5)
			c.disc(nose, 1.3, kSkin);
		for (int s = -1; s <= 1; s += 2) {
			V3 eye = b.head + V3{s * 2.4, 0, 0} + b.up * 0.8 + b.fwd * 5.6;
			if (c.faces(eye, b.head + b.fwd * 3.0))
				c.disc(eye, 0.85, kEye);
		}
		V3 mouth = b.head + b.up * -3.2 + b.fwd * 5.6;
		if (c.faces(mouth, b.head + b.fwd * 3.0))
			c.line(mouth + V3{-1.2, 0, 0}, mouth + V3{1.2, 0, 0}, 0.9, kMouth);
		break;
	}
	case Kind::Hair: {
		V3 h = b.head;
		V3 back = b.fwd * -1.0;
		c.disc(h + b.up * 1.0 + back * 2.5, 6.2, kHair);
		c.line(h + b.up * 4.0 + V3{-4.5, 0, 0} + back * 0.5, h + b.up * 4.0 + V3{4.5, 0, 0} + back * 0.5,
		       5.5, kHair);
		if (p.side == kLong) {
			c.line(h + back * 4.5, h + b.up * -10.0 + back * 5.5, 8, kHair);
			for (int s = -1; s <= 1; s += 2)
				c.line(h + V3{s * 5.6, 0, 0} + b.up * 2.0 + back * 1.0,
				       h + V3{s * 6.0, 0, 0} + b.up * -6.0 + back * 1.5, 3, kHair);
		} else if (p.side == kMedium) {
			for (int s = -1; s <= 1; s += 2)
				c.line(h + V3{s * 5.6, 0, 0} + b.up * 2.0 + back * 1.0,
				       h + V3{s * 5.8, 0, 0} + b.up * -2.5 + back * 1.5, 3, kHair);
			c.line(h + back * 4.5, h + b.up * -4.0 + back * 5.0, 7, kHair);
		} else if (p.side == kCurly) {
			for (int k = 0; k < 6; ++k) {
				double a = M_PI * (0.1 + 0.16 * k);
				c.disc(h + b.up * (6.0 * std::sin(a)) + b.fwd * (6.0 * std::cos(a) - 1.5) +
				           V3{(k % 2 ? 3.5 : -3.5), 0, 0},
				       2.6, kHair);
			}
		}
		break;
	}
	case Kind::HatPlain: {
		V3 brim = b.head + b.up * 5.0;
		c.hull(Ring(brim, 8.5, 8.5, b.fall, 12), "#d8d8d8");
		c.hull(Join(Ring(brim, 5.0, 5.0, b.fall), Ring(brim + b.up * 4.5, 4.2, 4.2, b.fall)), kCloth);
		c.hull(Join(Ring(brim + b.up * 0.5, 5.1, 5.1, b.fall), Ring(brim + b.up * 1.5, 5.1, 5.1, b.fall)),
		       kClothShade);
		break;
	}
	case Kind::HatTricorne: {
		V3 brim = b.head + b.up * 5.0;
		V3 tips[3] = {brim + b.fwd * 8.5 + b.up * 0.5, brim + V3{-8.5, 0, 0} + b.fwd * -5.0 + b.up,
		              brim + V3{8.5, 0, 0} + b.fwd * -5.0 + b.up};
		c.hull({tips[0], tips[1], tips[2], brim + b.fwd * -6.5 + b.up * 1.5}, "#34302d");
		c.hull(Join(Ring(brim, 4.8, 4.8, b.fall), Ring(brim + b.up * 4.0, 4.0, 4.0, b.fall)), "#3e3a36");
		for (int k = 0; k < 3; ++k)
			c.line(tips[k], tips[(k + 1) % 3], 1.0, kGold);
		break;
	}
	case Kind::Hand:
		c.disc(b.hand[i], 2.4, kSkin);
		break;
	case Kind::Arm:
		c.line(b.shoulder[i], b.elbow[i], 4.6, kSkin);
		c.line(b.elbow[i], b.hand[i], 4.0, kSkin);
		break;
	case Kind::Sleeve:
		c.line(b.shoulder[i], b.elbow[i], 5.8, kCloth);
		c.line(b.elbow[i], Lerp(b.elbow[i], b.hand[i], 0.8), 5.2, kCloth);
		break;
	case Kind::DoubletSleeve:
		c.line(b.shoulder[i], b.elbow[i], 6.3, kCloth);
		c.line(b.elbow[i], Lerp(b.elbow[i], b.hand[i], 0.72), 5.7, kCloth);
		c.line(Lerp(b.elbow[i], b.hand[i], 0.66), Lerp(b.elbow[i], b.hand[i], 0.72), 6.0,
		       kClothShade);
		break;
	case Kind::Leg:
		c.line(b.hip[i], b.knee[i], 5.6, kSkin);
		c.line(b.knee[i], b.foot[i], 4.8, kSkin);
		c.line(b.foot[i], b.foot[i] + b.toeDir * 3.2, 3.4, kSkin);
		break;
	case Kind::Breeches:
		c.line(b.pelvis, b.hip[i], 6.8, kCloth);
		c.line(b.hip[i], b.knee[i], 6.8, kCloth);
		c.line(b.knee[i], Lerp(b.knee[i], b.foot[i], 0.45), 6.0, kCloth);
		break;
	case Kind::Boot:
	case Kind::BootsPair:
		for (int s = 0; s < 2; ++s) {
			int leg = p.kind == Kind::Boot ? i : s;
			if (p.kind == Kind::Boot && s == 1)
				break;
			c.line(Lerp(b.knee[leg], b.foot[leg], 0.3), b.foot[leg], 6.0, kCloth);
			c.line(b.foot[leg], b.foot[leg] + b.toeDir * 3.6, 4.6, kCloth);
		}
		if (p.kind == Kind::BootsPair)
			c.sortByDepth();
		break;
	case Kind::Beard: {
		// Only on a face turned to the viewer (down, left and the diagonal between).
		V3 h = b.head, x = {1, 0, 0};
		if (c.depth(h + b.fwd * 6.0) < c.depth(h) - 0.5)
			break;
		if (p.side == kFull) {
			c.hull({h + x * -5.4 + b.up * -0.5 + b.fwd * 2.5, h + x * 5.4 + b.up * -0.5 + b.fwd * 2.5,
			        h + x * -4.2 + b.up * -5.5 + b.fwd * 3.5, h + x * 4.2 + b.up * -5.5 + b.fwd * 3.5,
			        h + b.up * -9.5 + b.fwd * 4.5, h + b.up * -2.5 + b.fwd * 6.0},
			       kHair);
			V3 mouth = h + b.up * -3.4 + b.fwd * 6.2;
			if (c.faces(mouth, h + b.fwd * 3.0))
				c.line(mouth + x * -1.1, mouth + x * 1.1, 0.9, kMouth);
		} else if (p.side == kGoatee) {
			c.disc(h + b.up * -5.2 + b.fwd * 5.4, 1.9, kHair);
			c.line(h + b.up * -5.0 + b.fwd * 5.6, h + b.up * -9.0 + b.fwd * 5.0, 2.4, kHair);
		} else {
			// Along the jaw from ear to ear, the far side hidden behind the head.
			for (int s = -1; s <= 1; s += 2) {
				V3 ear = h + x * (s * 5.8) + b.up * 1.0 + b.fwd * 0.5;
				V3 jaw = h + x * (s * 4.4) + b.up * -4.5 + b.fwd * 3.5;
				if (c.depth(Lerp(ear, jaw, 0.5)) >= c.depth(h) - 0.5)
					c.line(ear, jaw, 2.2, kHair);
				c.line(jaw, h + b.up * -6.8 + b.fwd * 4.6, 2.6, kHair);
			}
		}
		break;
	}
	case Kind::Mustache: {
		V3 h = b.head, x = {1, 0, 0};
		V3 middle = h + b.up * -2.3 + b.fwd * 6.4;
		if (c.depth(middle) < c.depth(h) - 0.5)
			break;
		for (int s = -1; s <= 1; s += 2) {
			if (p.side == kBushy) {
				c.line(middle, h + x * (s * 2.9) + b.up * -3.6 + b.fwd * 5.5, 1.9, kHair);
			} else {
				V3 tip = h + x * (s * 3.0) + b.up * -2.6 + b.fwd * 5.4;
				c.line(middle, tip, 1.2, kHair);
				c.line(tip, tip + x * (s * 0.9) + b.up * 1.2, 0.9, kHair);
			}
		}
		break;
	}
	case Kind::Beret: {
		// A soft flat cap worn aslant.
		V3 base = b.head + b.up * 4.5 + V3{0.8, 0, 0};
		c.hull(Join(Join(Ring(base, 6.0, 6.0, b.fall), Ring(base + b.up * 2.2 + V3{1.0, 0, 0}, 7.2, 6.6, b.fall)),
		            Ring(base + b.up * 3.6 + V3{0.6, 0, 0}, 4.8, 4.4, b.fall)),
		       kCloth);
		c.hull(Join(Ring(base, 6.1, 6.1, b.fall), Ring(base + b.up * 0.8, 6.1, 6.1, b.fall)), kClothShade);
		c.disc(base + b.up * 4.2 + V3{0.6, 0, 0}, 0.9, kClothShade);
		break;
	}
	case Kind::HatSimple: {
		// A round crown over a narrow brim.
		V3 brim = b.head + b.up * 4.8;
		c.hull(Ring(brim, 7.2, 7.2, b.fall, 12), "#d8d8d8");
		c.hull(Join(Join(Ring(brim, 5.1, 5.1, b.fall), Ring(brim + b.up * 2.6, 4.8, 4.8, b.fall)),
		            Ring(brim + b.up * 4.0, 3.0, 3.0, b.fall)),
		       kCloth);
		break;
	}
	case Kind::Feather: {
		// Tucked into the hat's left side, sweeping up and back.
		V3 h = b.head, x = {1, 0, 0};
		V3 root = h + x * -4.2 + b.up * 7.0 + b.fwd * -1.5;
		if (p.side == kSmallFeather) {
			V3 tip = h + x * -5.0 + b.up * 11.5 + b.fwd * -5.0;
			c.line(root, Lerp(root, tip, 0.6), 2.8, kCloth);
			c.line(Lerp(root, tip, 0.5), tip, 2.0, kCloth);
			c.line(Lerp(root, tip, 0.2), tip, 0.7, kClothShade);
		} else if (p.side == kPlainFeather) {
			V3 bend = h + x * -5.4 + b.up * 12.0 + b.fwd * -4.0;
			V3 tip = h + x * -5.2 + b.up * 12.5 + b.fwd * -10.0;
			c.line(root, bend, 2.8, kCloth);
			c.line(bend, tip, 2.2, kCloth);
			c.line(Lerp(root, bend, 0.3), bend, 0.7, kClothShade);
			c.line(bend, Lerp(bend, tip, 0.8), 0.7, kClothShade);
		} else {
			V3 const tips[3] = {h + x * -5.0 + b.up * 14.0 + b.fwd * -3.0,
			                    h + x * -5.6 + b.up * 12.5 + b.fwd * -8.5,
			                    h + x * -5.8 + b.up * 9.0 + b.fwd * -11.5};
			for (V3 const& tip : tips) {
				V3 bend = Lerp(root, tip, 0.5) + b.up * 1.2;
				c.line(root, bend, 3.0, kCloth);
				c.line(bend, tip, 2.6, kCloth);
				c.disc(tip, 1.8, kCloth);
			}
			c.disc(root, 1.5, kGold);
		}
		break;
	}
	case Kind::FancyShirt: {
		// A loose shirt with a ruffled front.
		V3 top = Lerp(b.pelvis, b.chest, 1.12), bottom = Lerp(b.pelvis, b.chest, -0.08);
		c.hull(Join(Join(Ring(top, 7.3, 4.6, b.fall), Ring(Lerp(b.pelvis, b.chest, 0.8), 8.0, 5.1, b.fall)),
		            Ring(bottom, 7.2, 5.0, b.fall)),
		       kCloth);
		V3 front = b.chest + b.fwd * 5.0;
		if (c.faces(front, b.chest)) {
			c.line(front + b.up * 2.0, front + b.up * -5.0, 3.0, kClothShade);
			for (int k = 0; k < 3; ++k)
				c.disc(front + b.up * (1.5 - 2.6 * k), 1.3, kCloth);
		}
		break;
	}
	case Kind::TorsoStripe: {
		// Down the middle of the chest or of the back, whichever the viewer sees; seen from
		// the side it runs along the front.
		V3 front = b.chest + b.fwd * 5.6, back = b.chest + b.fwd * -5.6;
		V3 mid = c.depth(front) >= c.depth(back) ? front : back;
		c.line(mid + b.up * 2.5, mid + b.up * -15.0, 2.2, kCloth);
		break;
	}
	case Kind::Tabard: {
		// A sleeveless panel front and back from the shoulders to the thighs, narrower than
		// the body so the garment beneath shows at the sides.
		V3 top = Lerp(b.pelvis, b.chest, 1.12), hem = Lerp(b.pelvis, b.chest, -0.55);
		c.hull(Join(Join(Ring(top, 5.2, 5.0, b.fall), Ring(Lerp(b.pelvis, b.chest, 0.6), 5.8, 5.9, b.fall)),
		            Ring(hem, 6.2, 6.2, b.fall)),
		       kCloth);
		break;
	}
	case Kind::TabardOverlay: {
		// A cross on the tabard's front and back.
		V3 front = b.chest + b.fwd * 6.2, back = b.chest + b.fwd * -6.2;
		for (V3 mid : {front, back}) {
			if (!c.faces(mid, b.chest))
				continue;
			c.line(mid + b.up * 2.0, mid + b.up * -8.0, 2.2, kCloth);
			c.line(mid + b.up * -2.0 + V3{-3.2, 0, 0}, mid + b.up * -2.0 + V3{3.2, 0, 0}, 2.2, kCloth);
		}
		break;
	}
	case Kind::Sash: {
		// A wide band above the belt, knotted at the left hip with its ends hanging.
		V3 w = Lerp(b.pelvis, b.chest, 0.2);
		c.hull(Join(Ring(w + b.up * -1.6, 7.2, 5.6, b.fall), Ring(w + b.up * 1.6, 7.0, 5.4, b.fall)), kCloth);
		V3 knot = w + V3{-6.0, 0, 0} + b.fwd * 2.5;
		if (c.depth(knot) >= c.depth(w) - 1.0) {
			c.disc(knot, 1.9, kClothShade);
			c.line(knot, knot + b.up * -8.0 + V3{-1.0, 0, 0}, 2.2, kCloth);
			c.line(knot, knot + b.up * -6.5 + V3{0.8, 0, 0} + b.fwd * 0.5, 2.0, kCloth);
		}
		break;
	}
	case Kind::Collar: {
		// Lying on the shoulders below the chin, which hides its back.
		V3 n = b.neck;
		if (p.side == kFlatCollar) {
			c.hull(Join(Ring(n + b.up * -2.8, 7.4, 5.4, b.fall), Ring(n + b.up * 0.4, 4.2, 3.5, b.fall)), kCloth);
		} else if (p.side == kFallingCollar) {
			// Falls wide over the shoulders and in a point onto the chest.
			c.hull(Join(Join(Ring(n + b.up * -3.8, 8.6, 6.0, b.fall), Ring(n + b.up * 0.4, 4.2, 3.5, b.fall)),
			            {n + b.up * -7.0 + b.fwd * 5.2}),
			       kCloth);
			V3 front = n + b.fwd * 5.0 + b.up * -2.5;
			if (c.faces(front, n))
				c.line(front + b.up * 1.5, front + b.up * -3.5, 0.8, kClothShade);
		} else {
			// A ruff: a ring of folds round the neck.
			c.hull(Ring(n + b.up * -1.6, 8.2, 6.4, b.fall, 12), kClothShade);
			size_t first = c.prims.size();
			for (V3 const& f : Ring(n + b.up * -1.6, 7.2, 5.5, b.fall, 14))
				c.disc(f, 2.0, kCloth);
			for (size_t k = first; k < c.prims.size(); ++k)
				c.prims[k].depth += 10; // over the ring whatever their depth
			c.sortByDepth();
		}
		break;
	}
	case Kind::FancySleeve: {
		// A puffed, slashed upper sleeve and a puff below the elbow.
		c.line(b.shoulder[i], b.elbow[i], 8.0, kCloth);
		c.line(Lerp(b.shoulder[i], b.elbow[i], 0.25), Lerp(b.shoulder[i], b.elbow[i], 0.75), 1.4, kClothShade);
		c.line(b.elbow[i], Lerp(b.elbow[i], b.hand[i], 0.4), 6.6, kCloth);
		break;
	}
	case Kind::ArmStripe: {
		// Down the outer side of the sleeve, hidden when that side faces away.
		V3 out = {i == 0 ? -2.8 : 2.8, 0, 0};
		if (c.depth(b.elbow[i] + out) < c.depth(b.elbow[i]) - 0.5)
			break;
		c.line(b.shoulder[i] + out * 1.1, b.elbow[i] + out, 1.6, kCloth);
		c.line(b.elbow[i] + out, Lerp(b.elbow[i], b.hand[i], 0.7) + out * 0.9, 1.6, kCloth);
		break;
	}
	case Kind::CuffPlain:
		c.hull(Tube(Lerp(b.elbow[i], b.hand[i], 0.56), Lerp(b.elbow[i], b.hand[i], 0.74), 3.5), kCloth);
		break;
	case Kind::CuffFancy: {
		// A wide turned-back cuff with a lace edge toward the hand.
		c.hull(Tube(Lerp(b.elbow[i], b.hand[i], 0.46), Lerp(b.elbow[i], b.hand[i], 0.7), 4.1), kCloth);
		c.hull(Tube(Lerp(b.elbow[i], b.hand[i], 0.68), Lerp(b.elbow[i], b.hand[i], 0.76), 4.6), kClothShade);
		break;
	}
	case Kind::Glove:
		c.hull(Tube(Lerp(b.elbow[i], b.hand[i], 0.55), Lerp(b.elbow[i], b.hand[i], 0.78), 3.6), kCloth);
		c.disc(b.hand[i], 2.7, kCloth);
		break;
	case Kind::BaggyBreeches:
		// Full breeches gathered below the knee.
		c.line(b.pelvis, b.hip[i], 8.4, kCloth);
		c.line(b.hip[i], Lerp(b.hip[i], b.knee[i], 0.9), 8.6, kCloth);
		c.line(Lerp(b.hip[i], b.knee[i], 0.9), Lerp(b.knee[i], b.foot[i], 0.2), 7.4, kCloth);
		c.hull(Tube(Lerp(b.knee[i], b.foot[i], 0.22), Lerp(b.knee[i], b.foot[i], 0.3), 3.1), kClothShade);
		break;
	case Kind::LegStripe: {
		// Down the outer side of the breeches, ending above the boots.
		V3 out = {i == 0 ? -2.9 : 2.9, 0, 0};
		if (c.depth(b.knee[i] + out) < c.depth(b.knee[i]) - 0.5)
			break;
		c.line(b.hip[i] + out, b.knee[i] + out, 1.6, kCloth);
		c.line(b.knee[i] + out, Lerp(b.knee[i], b.foot[i], 0.2) + out * 0.9, 1.6, kCloth);
		break;
	}
	case Kind::SockBoot:
		// A stocking to the knee in a low leather shoe.
		c.line(Lerp(b.knee[i], b.foot[i], 0.2), b.foot[i], 5.0, kCloth);
		c.hull(Tube(Lerp(b.knee[i], b.foot[i], 0.18), Lerp(b.knee[i], b.foot[i], 0.3), 2.9), kClothShade);
		c.line(b.foot[i] + b.up * 0.3, b.foot[i] + b.toeDir * 3.4, 4.4, "#4a3626");
		c.disc(b.foot[i] + b.toeDir * 2.0 + b.up * 1.0, 0.8, kGold);
		break;
	case Kind::FancyBoot:
		// A riding boot with a wide bucket top below the knee.
		c.line(Lerp(b.knee[i], b.foot[i], 0.2), b.foot[i], 6.0, kCloth);
		c.line(b.foot[i], b.foot[i] + b.toeDir * 3.8, 4.6, kCloth);
		c.hull(Tube(Lerp(b.knee[i], b.foot[i], 0.02), Lerp(b.knee[i], b.foot[i], 0.26), 4.4), "#d8d8d8");
		break;
	case Kind::SwordSheathed: {
		V3 a = b.place({-6, b.hipY, 1});
		V3 d = Norm(b.rot({-0.1, -0.8, -0.6}));
		c.line(a, a + d * 19, 2.6, kScabbard);
		c.line(a + d * 17, a + d * 19.5, 3.0, kGold);
		c.line(a, a + d * -5, 1.6, kGrip);
		c.disc(a, 1.8, kGold);
		break;
	}
	case Kind::SwordDrawn: {
		V3 h = b.hand[1], d = b.sword;
		V3 across = Norm(V3{d.z, 0, -d.x});
		if (std::fabs(d.x) + std::fabs(d.z) < 0.05)
			across = {1, 0, 0};
		c.line(h + d * -2.5, h + d * 1.0, 1.8, kGrip);
		c.disc(h + d * -3.0, 1.1, kGold);
		c.line(h + d * 2.0, h + d * 24.0, 1.6, kSteel);
		c.line(h + d * 1.5 + across * -3.0, h + d * 1.5 + across * 3.0, 1.6, kGold);
		break;
	}
	case Kind::PistolSheathed: {
		V3 a = b.place({3.5, b.hipY + 0.5, 4.5});
		c.line(a, a + b.up * 6.0 + b.fwd * 0.5, 1.6, kGunMetal);
		c.line(a, a + b.up * -3.0 + b.fwd * 1.0, 2.4, kGunWood);
		break;
	}
	case Kind::PistolDrawn: {
		V3 h = b.hand[1], d = b.pistol;
		c.line(h + d * 1.0, h + d * 9.0, 1.8, kGunMetal);
		c.line(h + d * 1.5, h + d * -1.0 + b.up * -3.0, 2.4, kGunWood);
		break;
	}
	case Kind::RifleSheathed: {
		V3 a = b.place({5, b.hipY + 1, -4.5});
		V3 d = Norm(b.rot({-0.45, 1, -0.05}));
		c.line(a, a + d * 10, 3.2, kGunWood);
		c.line(a + d * 9, a + d * 30, 1.6, kGunMetal);
		break;
	}
	case Kind::RifleDrawn: {
		V3 a = b.rifleButt, d = b.rifleDir;
		c.line(a, a + d * 10, 3.2, kGunWood);
		c.line(a + d * 9, a + d * 31, 1.6, kGunMetal);
		break;
	}
	default:
		break;
	}
}

// The horse's joints and shapes, in its own frame (forward along z).
void DrawHorse(Piece const& p, HorsePose const& h, Canvas& c)
{
	auto at = [&](V3 v) { return v + V3{0, h.lift, 0}; };
	double drop = h.headDrop;
	V3 neckBase = at({0, 35, 13}), poll = at({0, 46 - drop, 20}), muzzle = at({0, 40 - drop, 28});
	switch (p.kind) {
	case Kind::HorseBodyBack:
	case Kind::HorseBodyFront: {
		// Rings across the barrel, in x and y: the rear half, or the front half with the neck
		// and head.
		bool const front = p.kind == Kind::HorseBodyFront;
		std::vector<V3> barrel;
		for (double z : front ? std::vector<double>{-1.0, 5.0, 14.0}
		                      : std::vector<double>{-16.0, -7.0, 1.0})
			for (int k = 0; k < 10; ++k) {
				double a = 2.0 * M_PI * k / 10;
				double ry = z < -12 || z > 12 ? 6.5 : 8.0;
				barrel.push_back(at({6.0 * std::cos(a), 30 + ry * std::sin(a), z}));
			}
		c.hull(barrel, "#e4e4e4");
		if (!front)
			break;
		size_t const neckFrom = c.prims.size();
		c.hull(Join(Ring(neckBase, 4.0, 5.5), Ring(poll, 3.0, 3.5)), "#e4e4e4");
		c.hull(Join(Ring(poll, 2.8, 3.2), Ring(muzzle, 2.2, 2.4)), "#e4e4e4");
		for (int s = -1; s <= 1; s += 2) {
			c.line(poll + V3{s * 1.5, 2, -1}, poll + V3{s * 1.5, 5, -2}, 2.0, "#e4e4e4");
			V3 eye = poll + V3{s * 2.6, -1, 2.5};
			if (c.faces(eye, poll + V3{0, -1, 2.5}))
				c.disc(eye, 0.9, kEye);
		}
		// The neck and head go with the chest.
		double chest = c.depth(at({0, 31, 13}));
		for (size_t n = neckFrom; n < c.prims.size(); ++n)
			c.prims[n].depth = std::max(c.prims[n].depth, chest);
		c.sortByDepth();
		break;
	}
	case Kind::HorseLegBack:
	case Kind::HorseLegFront: {
		double const legZ[4] = {11, 11, -12, -12};
		double const legX[4] = {-4, 4, -4, 4};
		int const first = p.kind == Kind::HorseLegFront ? 0 : 2;
		for (int k = first; k < first + 2; ++k) {
			V3 top = at({legX[k], 25, legZ[k]});
			V3 knee = at({legX[k], 12 + h.raise[k], legZ[k] + h.swing[k] * 0.6 + (k < 2 ? 1 : -2)});
			V3 hoof = V3{legX[k], 1 + h.raise[k], legZ[k] + h.swing[k]};
			c.line(top, knee, 4.4, "#e4e4e4");
			c.line(knee, hoof, 3.2, "#e4e4e4");
			c.disc(hoof, 2.1, kHoof);
			// Keep each leg's three shapes together at the leg's depth.
			double d = c.depth(top);
			for (size_t n = c.prims.size() - 3; n < c.prims.size(); ++n)
				c.prims[n].depth = d;
		}
		c.sortByDepth();
		break;
	}
	case Kind::HorseMane:
		c.line(Lerp(neckBase, poll, 0.3) + V3{0, 3.5, -2}, poll + V3{0, 3, -1.5}, 3.2, kHair);
		break;
	case Kind::HorseTail:
		c.line(at({0, 32, -17}), at({0, 20, -24}), 4.0, kHair);
		c.line(at({0, 20, -24}), at({0, 13, -23}), 3.0, kHair);
		break;
	case Kind::HorseSaddle:
		c.hull(Join(Ring(at({0, 38.5, -4}), 6.8, 1.5), Ring(at({0, 38.5, 5}), 6.8, 1.5)),
		       kCloth);
		c.hull(Join(Ring(at({0, 40, -4.5}), 4.0, 1.0), Ring(at({0, 40, 4.5}), 3.0, 1.0)),
		       kCloth);
		break;
	case Kind::HorseBridle:
		for (int s = -1; s <= 1; s += 2) {
			c.line(poll + V3{s * 2.9, 0, 0.5}, muzzle + V3{s * 2.3, 0.5, -0.5}, 1.0, "#d0d0d0");
			c.line(muzzle + V3{s * 2.3, 0.5, -0.5}, at({s * 4.0, 37, 12}), 0.8, "#d0d0d0");
		}
		break;
	case Kind::HorseStirrup:
		for (int s = -1; s <= 1; s += 2) {
			V3 top = at({s * 7.5, 37, 1}), bottom = at({s * 7.5, 24, 1});
			if (c.depth(top) < -1)
				continue; // behind the horse
			c.line(top, bottom, 0.8, "#c0c0c0");
			c.disc(bottom, 1.4, "#c0c0c0");
		}
		break;
	default:
		break;
	}
}

// ---- output ----

std::string Num(double v)
{
	char buf[32];
	std::snprintf(buf, sizeof buf, "%g", v == 0 ? 0.0 : v);
	return buf;
}

struct CellOut {
	std::string name;
	int ox = 0, oy = 0;
};

class Writer {
public:
	// The cell of a frame's shapes, shared with every frame that draws the same picture.
	CellOut cell(std::string const& piece, std::vector<Prim> const& prims)
	{
		double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
		for (Prim const& p : prims) {
			double r = p.kind == Prim::kPoly ? 0 : p.kind == Prim::kDisc ? p.size : p.size / 2;
			for (P2 const& q : p.pts) {
				x0 = std::min(x0, q.x - r);
				x1 = std::max(x1, q.x + r);
				y0 = std::min(y0, q.y - r);
				y1 = std::max(y1, q.y + r);
			}
		}
		int cx = int(std::floor((x0 + x1) / 2 + 0.5)), cy = int(std::floor((y0 + y1) / 2 + 0.5));
		int hw = int(std::ceil(std::max(cx - x0, x1 - cx))) + 2;
		int hh = int(std::ceil(std::max(cy - y0, y1 - cy))) + 2;
		std::string body;
		auto X = [&](double x) { return Num(Snap(x) - cx + hw); };
		auto Y = [&](double y) { return Num(Snap(y) - cy + hh); };
		for (Prim const& p : prims) {
			if (p.kind == Prim::kLine)
				body += "line " + X(p.pts[0].x) + " " + Y(p.pts[0].y) + " " + X(p.pts[1].x) + " " +
				        Y(p.pts[1].y) + " " + Num(p.size) + " " + p.colour + "\n";
			else if (p.kind == Prim::kDisc)
				body += "circle " + X(p.pts[0].x) + " " + Y(p.pts[0].y) + " " + Num(p.size) + " " +
				        p.colour + "\n";
			else if (p.pts.size() >= 3) {
				body += "poly " + p.colour;
				for (P2 const& q : p.pts)
					body += " " + X(q.x) + " " + Y(q.y);
				body += "\n";
			}
		}
		body += "outline 1 " + std::string(kOutline) + "\n";
		std::string key = std::to_string(2 * hw) + "x" + std::to_string(2 * hh) + "\n" + body;
		auto found = cells.find(key);
		if (found == cells.end()) {
			std::string name = "pc_" + piece + "_" + std::to_string(++counts[piece]);
			found = cells.emplace(key, name).first;
			pending.push_back("cell " + name + " " + std::to_string(2 * hw) + " " +
			                  std::to_string(2 * hh) + "\n" + body);
			area += (2 * hw + 2) * (2 * hh + 2);
			if (area > kAtlasSide * kAtlasSide * 8 / 10)
				flush();
		}
		return {found->second, cx, cy};
	}

	void flush()
	{
		if (pending.empty())
			return;
		char name = char('a' + atlases++);
		atlas += "\natlas body_" + std::string(1, name) + " " + std::to_string(kAtlasSide) + " " +
		         std::to_string(kAtlasSide) + " alwaysneeded\n";
		for (std::string const& c : pending)
			atlas += c;
		pending.clear();
		area = 0;
	}

	static constexpr int kAtlasSide = 1024;
	std::string atlas;
	std::map<std::string, std::string> cells;
	std::map<std::string, int> counts;
	std::vector<std::string> pending;
	int area = 0;
	int atlases = 0;
};

std::string FacingOf(std::string const& type)
{
	if (type == "sit_left")
		return "left";
	if (type == "die_left_down")
		return "left_down";
	if (type == "die_left_up")
		return "left_up";
	// The longest direction suffix that ends the name.
	for (char const* d : {"left_down", "left_up", "down", "left", "up"}) {
		std::string s = std::string("_") + d;
		if (type.size() > s.size() && type.compare(type.size() - s.size(), s.size(), s) == 0)
			return d;
	}
	return "down";
}

bool Loops(std::string const& type)
{
	return !(StartsWith(type, "die_") || StartsWith(type, "fight_extend_") ||
	         StartsWith(type, "fight_lunge_") || StartsWith(type, "fight_parry_"));
}

struct Bundle {
	char const* name;
	float r, g, b;
	std::vector<char const*> pieces;
	std::vector<char const*> nested;
};

// The demo's bundles: the bare body, colour groups and whole outfits (an outfit nests its
// colour groups, each tinting its own layers).
std::vector<Bundle> const& Bundles()
{
	static std::vector<Bundle> const bundles = {
		{"body_nude", 1, 1, 1,
		 {"nm_torso", "nm_hand_left", "nm_hand_right", "nm_head", "nm_leg_left", "nm_leg_right",
		  "nm_arm_left", "nm_arm_right"},
		 {}},
		{"body_dressed", 1, 1, 1, {"nm_torso", "nm_hand_left", "nm_hand_right", "nm_head"}, {}},
		{"body_skirted", 1, 1, 1,
		 {"nm_torso", "nm_hand_left", "nm_hand_right", "nm_head", "nm_leg_left", "nm_leg_right"},
		 {}},
		{"hair_long_brown", 0.6f, 0.4f, 0.3f, {"hair_long"}, {}},
		{"hair_short_black", 0.25f, 0.2f, 0.18f, {"hair_short"}, {}},
		{"hair_curly_red", 0.7f, 0.35f, 0.18f, {"hair_curly"}, {}},
		{"hair_medium_blond", 0.9f, 0.78f, 0.45f, {"hair_medium"}, {}},
		{"hair_long_grey", 0.7f, 0.7f, 0.72f, {"hair_long"}, {}},
		{"boots_brown_pair", 0.45f, 0.3f, 0.15f, {"boot_plain_left", "boot_plain_right"}, {}},
		{"boots_black_pair", 0.22f, 0.2f, 0.2f, {"boot_plain_left", "boot_plain_right"}, {}},
		{"shirt_white", 0.95f, 0.93f, 0.88f,
		 {"shirt_plain_torso", "shirt_plain_arm_left", "shirt_plain_arm_right"}, {}},
		{"doublet_blue", 0.25f, 0.35f, 0.65f,
		 {"doublet_plain_torso", "doublet_plain_arm_left", "doublet_plain_arm_right"}, {}},
		{"doublet_red", 0.65f, 0.18f, 0.15f,
		 {"doublet_plain_torso", "doublet_plain_arm_left", "doublet_plain_arm_right"}, {}},
		{"doublet_green", 0.25f, 0.45f, 0.25f,
		 {"doublet_plain_torso", "doublet_plain_arm_left", "doublet_plain_arm_right"}, {}},
		{"breeches_grey", 0.35f, 0.35f, 0.4f, {"pant_sabrenaut_left", "pant_sabrenaut_right"}, {}},
		{"breeches_brown", 0.45f, 0.33f, 0.22f, {"pant_sabrenaut_left", "pant_sabrenaut_right"},
		 {}},
		{"belt_leather", 0.35f, 0.22f, 0.12f, {"belt"}, {}},
		{"hat_black", 0.2f, 0.2f, 0.22f, {"hat_plain"}, {}},
		{"hat_brown", 0.5f, 0.36f, 0.22f, {"hat_plain"}, {}},
		{"skirt_blue", 0.35f, 0.45f, 0.7f, {"skirt_long", "shirt_plain_torso"}, {}},
		{"skirt_brown", 0.55f, 0.42f, 0.3f, {"skirt_long", "shirt_plain_torso"}, {}},
		{"sleeves_white", 0.95f, 0.93f, 0.88f, {"shirt_plain_arm_left", "shirt_plain_arm_right"},
		 {}},
		// The demo's characters.
		{"outfit_corvellin", 1, 1, 1, {},
		 {"body_dressed", "hair_long_brown", "shirt_white", "doublet_blue", "breeches_grey",
		  "boots_brown_pair", "belt_leather", "hat_black"}},
		{"outfit_vastro", 1, 1, 1, {},
		 {"body_dressed", "hair_short_black", "doublet_red", "breeches_brown", "boots_black_pair",
		  "belt_leather"}},
		{"outfit_selvio", 1, 1, 1, {},
		 {"body_dressed", "hair_medium_blond", "shirt_white", "doublet_green", "breeches_grey",
		  "boots_brown_pair", "hat_brown"}},
		{"outfit_gurdane", 1, 1, 1, {},
		 {"body_dressed", "hair_curly_red", "shirt_white", "breeches_brown", "boots_brown_pair",
		  "belt_leather"}},
		{"outfit_margaux", 1, 1, 1, {},
		 {"body_skirted", "hair_long_grey", "skirt_brown", "sleeves_white"}},
		{"outfit_laundress", 1, 1, 1, {},
		 {"body_skirted", "hair_long_brown", "skirt_blue", "sleeves_white"}},
		// Horses: a bay and a grey, saddled.
		{"horse_bay_coat", 0.55f, 0.35f, 0.2f,
		 {"horse_body_back", "horse_body_front", "horse_leg_back", "horse_leg_front"}, {}},
		{"horse_black_hair", 0.15f, 0.1f, 0.08f, {"horse_mane", "horse_tail"}, {}},
		{"horse_grey_coat", 0.78f, 0.78f, 0.8f,
		 {"horse_body_back", "horse_body_front", "horse_leg_back", "horse_leg_front"}, {}},
		{"horse_white_hair", 0.92f, 0.92f, 0.9f, {"horse_mane", "horse_tail"}, {}},
		{"horse_tack", 0.38f, 0.22f, 0.12f, {"saddle", "bridle", "stirup"}, {}},
		{"horse_bay", 1, 1, 1, {}, {"horse_bay_coat", "horse_black_hair", "horse_tack"}},
		{"horse_grey", 1, 1, 1, {}, {"horse_grey_coat", "horse_white_hair", "horse_tack"}},
	};
	return bundles;
}

std::string F(float v)
{
	char buf[32];
	std::snprintf(buf, sizeof buf, "%g", double(v));
	return buf;
}

} // namespace

std::vector<std::string> AnimTypeNames()
{
	std::vector<std::string> names = {"die_left_down", "die_left_up", "sit_left"};
	for (Group const& g : kGroups)
		for (char const* d : kDirections)
			names.push_back(std::string(g.prefix) + "_" + d);
	std::sort(names.begin(), names.end());
	return names;
}

double AnimTypeLength(std::string const& type)
{
	for (Group const& g : kGroups)
		if (StartsWith(type, std::string(g.prefix) + "_"))
			return g.length;
	return 1.0;
}

std::string AnimationName(std::string const& piece, std::string const& type)
{
	return "pc_" + piece + "__" + type;
}

Files MakeBodyFiles()
{
	Files out;
	Writer w;
	out.atlas = "# The body layers of the characters and horses, drawn by tools/mkbody; made again\n"
	            "# with every run of the target atlas_images. Do not edit.\n"
	            "\natlas body_marks 64 64 alwaysneeded\n"
	            "# The round shadow under a character's feet, drawn black and tinted at run time.\n"
	            "cell character_shadow 36 16\n"
	            "round 1 2 34 12 6 #00000030\n"
	            "round 3 3 30 10 5 #00000050\n"
	            "round 6 4.5 24 7 3.5 #00000070\n"
	            "# One footprint of a trail, heel at the bottom: drawn white, as the trail tints it.\n"
	            "cell footprint 10 16\n"
	            "round 2 1 6 8.5 3 #ffffffd0\n"
	            "round 2.5 10.5 5 4 2 #ffffffd0\n";
	out.animations = "# The body layers' animations, one for each piece definition and animation type;\n"
	                 "# made by tools/mkbody with every run of the target animations_data. Do not edit.\n";
	out.pieceDefs = "<characterpiecedefs>\n  <!-- Made by tools/mkbody: each piece definition names "
	                "the animation its layer plays for each animation type. Edit the tool and run "
	                "it again. -->\n";

	std::vector<std::string> const types = AnimTypeNames();
	for (Piece const& piece : kPieces) {
		out.pieceDefs += "  <piecedef name=\"" + std::string(piece.name) + "\">\n";
		for (std::string const& type : types) {
			if (!Shows(piece, type))
				continue;
			Facing facing = FacingNamed(FacingOf(type));
			struct Frame {
				CellOut cell;
				int priority;
				double weight;
			};
			std::vector<Frame> frames;
			bool any = false;
			if (IsHorse(piece.kind)) {
				for (HorsePose const& h : HorseFrames(type)) {
					Canvas c(Projector{facing, 30});
					DrawHorse(piece, h, c);
					int priority = HorsePriority(piece.kind, facing.name);
					if (c.prims.empty())
						frames.push_back({{"pc_blank", 0, 0}, priority, 1});
					else
						frames.push_back({w.cell(piece.name, c.prims), priority, 1});
					any = any || !c.prims.empty();
				}
			} else {
				for (FramePose const& fp : HumanFrames(type)) {
					Body b = MakeBody(fp.pose);
					Canvas c(Projector{facing, fp.pose.ground});
					// Ranks of the body parts, far to near, for the priorities.
					std::vector<std::pair<double, Part>> keys;
					auto avg = [&](V3 a, V3 bb, V3 cc) {
						return (c.depth(a) + c.depth(bb) + c.depth(cc)) / 3;
					};
					keys.push_back({avg(b.hip[0], b.knee[0], b.foot[0]) - 6, Part::LegL});
					keys.push_back({avg(b.hip[1], b.knee[1], b.foot[1]) - 6, Part::LegR});
					keys.push_back({c.depth(Lerp(b.pelvis, b.chest, 0.5)), Part::Torso});
					keys.push_back({avg(b.shoulder[0], b.elbow[0], b.hand[0]) + 0.5, Part::ArmL});
					keys.push_back({avg(b.shoulder[1], b.elbow[1], b.hand[1]) + 0.5, Part::ArmR});
					keys.push_back({1e6, Part::Head});
					keys.push_back({c.depth(b.place({-6, b.hipY, 1})) - 1.5, Part::Scabbard});
					keys.push_back({c.depth(b.place({0, b.hipY + 12, -5})), Part::Back});
					keys.push_back({c.depth(b.place({3.5, b.hipY + 1, 4.5})) + 0.2, Part::BeltFront});
					std::stable_sort(keys.begin(), keys.end(),
					                 [](auto const& l, auto const& r) { return l.first < r.first; });
					Part part = PartOf(piece, b, c);
					int rank = 0;
					for (size_t k = 0; k < keys.size(); ++k)
						if (keys[k].second == part)
							rank = int(k);
					bool headFacesViewer = c.faces(b.head + b.fwd * 6.0, b.head);
					int priority = 10 * (rank + 1) + piece.order;
					if (piece.kind == Kind::Hair && headFacesViewer)
						priority = 10 * (rank + 1) - 1;
					DrawHuman(piece, b, c);
					if (c.prims.empty())
						frames.push_back({{"pc_blank", 0, 0}, priority, fp.weight});
					else
						frames.push_back({w.cell(piece.name, c.prims), priority, fp.weight});
					any = any || !c.prims.empty();
				}
			}
			if (!any || frames.empty())
				continue;
			std::string anim = AnimationName(piece.name, type);
			out.animations += "anim " + anim + " time=" + Num(AnimTypeLength(type)) +
			                  (Loops(type) ? " loop" : "") +
			                  " priority=" + std::to_string(frames[0].priority) + "\n";
			for (Frame const& f : frames) {
				out.animations += "frame " + f.cell.name;
				if (f.weight != 1)
					out.animations += " weight=" + Num(f.weight);
				if (f.cell.ox != 0)
					out.animations += " ox=" + std::to_string(f.cell.ox);
				if (f.cell.oy != 0)
					out.animations += " oy=" + std::to_string(f.cell.oy);
				out.animations += " priority=" + std::to_string(f.priority) + "\n";
			}
			out.pieceDefs += "    <charanim name=\"" + type + "\" anim=\"" + anim + "\"/>\n";
		}
		out.pieceDefs += "  </piecedef>\n";
	}
	out.pieceDefs += "</characterpiecedefs>\n";
	w.flush();
	// A frame that shows nothing.
	out.atlas += "\natlas body_blank 8 8 alwaysneeded\ncell pc_blank 2 2\n" + w.atlas;

	out.multiPieces = "<charactermultipieces>\n  <!-- Made by tools/mkbody: bundles of piece "
	                  "definitions with a colour each; an outfit nests its colour groups. Edit the "
	                  "tool and run it again. -->\n";
	for (Bundle const& b : Bundles()) {
		out.multiPieces += "  <multipiece name=\"" + std::string(b.name) + "\"";
		if (b.r != 1 || b.g != 1 || b.b != 1)
			out.multiPieces += " r=\"" + F(b.r) + "\" g=\"" + F(b.g) + "\" b=\"" + F(b.b) + "\"";
		out.multiPieces += ">\n";
		for (char const* n : b.nested)
			out.multiPieces += "    <multipiece name=\"" + std::string(n) + "\"/>\n";
		for (char const* p : b.pieces)
			out.multiPieces += "    <piece name=\"" + std::string(p) + "\"/>\n";
		out.multiPieces += "  </multipiece>\n";
	}
	out.multiPieces += "</charactermultipieces>\n";
	return out;
}

} // namespace mkbody
