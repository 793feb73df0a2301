/*
 * Checks the class records that stand in for run-time type information: identity, base chain,
 * creation by name and the registry of names. Two unrelated families of small classes get their
 * records from the QM_ macros, and the tests ask them through ClassId, IsKindOf and FindClass. The
 * registry is shared by all tests here, and a class is sure to be in it only once its id has been
 * asked for, so tests that look up a name ask for ids first. The last two tests make records by
 * hand to see how a name is claimed and given up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/classid.h"
#include "base/debug.h"
#include "support/logexpect.h"

namespace {

// A small family shaped like the windows: a creatable root, a class that is not creatable
// (an abstract one, even), and creatable classes below it.
class TShape {
	QM_CREATABLE_ROOT_CLASS(TShape)

public:
	virtual ~TShape() = default;
	virtual int Corners() const { return 0; }
};

class TPolygon : public TShape {
	QM_CLASS(TPolygon, TShape)

public:
	// Pure again although the root has a body, so no object of this class can be made and each
	// class below must give its own count.
	int Corners() const override = 0;
};

class TTriangle : public TPolygon {
	QM_CREATABLE_CLASS(TTriangle, TPolygon)

public:
	int Corners() const override { return 3; }
};

class TSquare : public TPolygon {
	QM_CREATABLE_CLASS(TSquare, TPolygon)

public:
	int Corners() const override { return 4; }
};

// A second, unrelated family.
class TTune {
	QM_CREATABLE_ROOT_CLASS(TTune)

public:
	virtual ~TTune() = default;
};

TEST(ClassId, IdsAreDistinctStableTokens)
{
	EXPECT_EQ(TShape::ClassId(), TShape::ClassId());
	std::vector<TClassId> const ids = {TShape::ClassId(), TPolygon::ClassId(),
	                                   TTriangle::ClassId(), TSquare::ClassId(),
	                                   TTune::ClassId()};
	for (size_t i = 0; i < ids.size(); ++i) {
		ASSERT_NE(nullptr, ids[i]);
		// Starting after i compares each pair once: five ids make ten pairs.
		for (size_t j = i + 1; j < ids.size(); ++j)
			EXPECT_NE(ids[i], ids[j]) << i << " " << j;
	}
	static_assert(sizeof(TClassId) == sizeof(void*));
}

TEST(ClassId, IsKindOfFollowsTheBaseChainOnly)
{
	TTriangle const triangle;
	// Asked through the root type, so the answers must come from the object's real class.
	TShape const& shape = triangle;
	EXPECT_STREQ("TTriangle", shape.GetTypeName());
	EXPECT_TRUE(shape.IsKindOf(TTriangle::ClassId()));
	EXPECT_TRUE(shape.IsKindOf(TPolygon::ClassId()));
	EXPECT_TRUE(shape.IsKindOf(TShape::ClassId()));
	EXPECT_FALSE(shape.IsKindOf(TSquare::ClassId()));
	EXPECT_FALSE(shape.IsKindOf(TTune::ClassId()));
	EXPECT_FALSE(shape.IsKindOf(nullptr));

	// The chain leads upward only: a plain root object is no kind of the classes derived from it.
	TShape const plain;
	EXPECT_STREQ("TShape", plain.GetTypeName());
	EXPECT_TRUE(plain.IsKindOf(TShape::ClassId()));
	EXPECT_FALSE(plain.IsKindOf(TPolygon::ClassId()));
	EXPECT_FALSE(plain.IsKindOf(TTriangle::ClassId()));
}

TEST(ClassId, RecordsDescribeTheClass)
{
	TClassId const id = TTriangle::ClassId();
	EXPECT_STREQ("TTriangle", id->GetName());
	EXPECT_EQ(TPolygon::ClassId(), id->GetBase());
	EXPECT_EQ(TShape::ClassId(), id->GetRoot());
	// A root ends the chain: it has no base and is its own root.
	EXPECT_EQ(nullptr, TShape::ClassId()->GetBase());
	EXPECT_EQ(TShape::ClassId(), TShape::ClassId()->GetRoot());
	EXPECT_TRUE(id->IsCreatable());
	EXPECT_FALSE(TPolygon::ClassId()->IsCreatable());
}

TEST(ClassId, FactoryFoundByTypeName)
{
	// Asking for the ids registers the names.
	TTriangle::ClassId();
	TSquare::ClassId();
	TPolygon::ClassId();

	TClassId const id = FindClass("TSquare");
	ASSERT_EQ(TSquare::ClassId(), id);
	// The caller owns the new object, hence the unique_ptr.
	std::unique_ptr<TShape> const made(id->Create<TShape>());
	ASSERT_NE(nullptr, made);
	EXPECT_EQ(4, made->Corners());
	EXPECT_STREQ("TSquare", made->GetTypeName());

	std::unique_ptr<TShape> const root(FindClass("TShape")->Create<TShape>());
	ASSERT_NE(nullptr, root);
	EXPECT_STREQ("TShape", root->GetTypeName());

	std::unique_ptr<TShape> const direct(TTriangle::DynamicCreate());
	EXPECT_EQ(3, direct->Corners());
}

TEST(ClassId, LookupsThatCreateNothing)
{
	// Registers the name: the lookup of TPolygon below is dereferenced at once and would crash on
	// null.
	TPolygon::ClassId();
	TTune::ClassId();
	EXPECT_EQ(nullptr, FindClass("TCircle"));
	EXPECT_EQ(nullptr, FindClass("tsquare")); // names are case-sensitive
	EXPECT_EQ(nullptr, FindClass(""));
	EXPECT_EQ(nullptr, FindClass(nullptr));
	// Not creatable: no factory.
	EXPECT_EQ(nullptr, FindClass("TPolygon")->Create<TShape>());
	// A factory is only called through the root type it was made for.
	EXPECT_EQ(nullptr, TSquare::ClassId()->Create<TTune>());
	EXPECT_EQ(nullptr, TTune::ClassId()->Create<TShape>());
}

TEST(ClassId, SecondClaimOfANameIsLoggedAndKeepsTheFirst)
{
	TClassId const square = TSquare::ClassId(); // registers the name first
	std::vector<std::string> lines;
	SetDbgSink([&lines](char const* line) { lines.push_back(line); });
	{
		TExpectLogErrors taken("class name TSquare is already taken", 1);
		// Has the real class's name but is a record of its own. The lookup still leads to the
		// first, and IsA goes by record, not by name.
		TClassInfo const impostor("TSquare", nullptr, nullptr, nullptr);
		EXPECT_EQ(square, FindClass("TSquare"));
		EXPECT_FALSE(impostor.IsA(square));
	}
	// The sink refers to the local list, so it is removed before the list goes.
	SetDbgSink({});
	// Stops the test on any other count, as the next line reads the first entry.
	ASSERT_EQ(1u, lines.size());
	EXPECT_NE(std::string::npos, lines[0].find("TSquare"));
	// The impostor's end does not unregister the real class.
	EXPECT_EQ(square, FindClass("TSquare"));
}

TEST(ClassId, RecordLeavesTheRegistryWhenDestroyed)
{
	{
		TClassInfo const shortLived("TShortLived", nullptr, nullptr, nullptr);
		EXPECT_EQ(&shortLived, FindClass("TShortLived"));
	}
	// The name must be gone with its record, or the lookup would return a pointer to a destroyed
	// object.
	EXPECT_EQ(nullptr, FindClass("TShortLived"));
}

} // namespace
