/*
 * Exercises an asset registry that finds assets by string key through weak references, so that
 * holders alone decide how long an asset lives. Many tests go through Get, which hands GetOrCreate
 * a factory and a loader; mCreated and mLoads then tell a reused object from a new one. The static
 * sLive counter shows when an object is really freed, and the fixture expects it to be zero before
 * and after each of its tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "files/asset.h"
#include "files/assetmanager.h"

namespace {

// Counts live instances so the tests can see when the registry lets an asset go.
class TTestAsset : public TAsset {
	QM_CLASS(TTestAsset, TAsset)

public:
	explicit TTestAsset(int serial = 0) : mSerial(serial) { ++sLive; }
	~TTestAsset() override { --sLive; }

	static int sLive;
	int mSerial;
	int mLoads = 0;
};

int TTestAsset::sLive = 0;

class TTestTexture : public TTestAsset {
	QM_CLASS(TTestTexture, TTestAsset)

public:
	using TTestAsset::TTestAsset;
};

class TOtherAsset : public TAsset {
	QM_CLASS(TOtherAsset, TAsset)
};

class AssetManager : public ::testing::Test {
protected:
	void SetUp() override { ASSERT_EQ(0, TTestAsset::sLive); }
	// Runs after the test body's local handles are gone but while mManager still exists, so a
	// strong reference kept by the registry would show up here as a live instance.
	void TearDown() override { EXPECT_EQ(0, TTestAsset::sLive); }

	// The "get" pattern with a loader that succeeds unless told otherwise.
	std::shared_ptr<TTestAsset> Get(char const* key, bool loads = true)
	{
		// The key is tried first: the factory and the loader run only when no live asset of the
		// class is found. The increment comes before the value is used, so the first object made
		// gets serial 1.
		return mManager.GetOrCreate<TTestAsset>(
			key, [this] { return std::make_shared<TTestAsset>(++mCreated); },
			[loads](TTestAsset& asset) {
				++asset.mLoads;
				return loads;
			});
	}

	TAssetManager mManager;
	int mCreated = 0;
};

TEST_F(AssetManager, SameKeyGivesSameObjectWhileHeldAndANewOneAfter)
{
	std::shared_ptr<TTestAsset> first = Get("hero.png:tex");
	std::shared_ptr<TTestAsset> second = Get("hero.png:tex");
	ASSERT_NE(nullptr, first);
	EXPECT_EQ(first, second);
	EXPECT_EQ(1, first->mLoads);
	EXPECT_EQ(1, mCreated);

	first.reset();
	EXPECT_EQ(1, TTestAsset::sLive);
	second.reset();
	EXPECT_EQ(0, TTestAsset::sLive); // the registry kept nothing alive
	EXPECT_EQ(nullptr, mManager.GetAsset("hero.png:tex"));

	std::shared_ptr<TTestAsset> const third = Get("hero.png:tex");
	ASSERT_NE(nullptr, third);
	// Serial 2 proves that the factory ran again, and the single load that this is a fresh object
	// and not the first one reloaded.
	EXPECT_EQ(2, third->mSerial);
	EXPECT_EQ(1, third->mLoads);
	EXPECT_EQ(1u, mManager.GetEntryCount()); // the expired entry was overwritten
}

TEST_F(AssetManager, KeysAreExactAndCaseSensitive)
{
	std::shared_ptr<TTestAsset> const a = Get("a.png:tex");
	std::shared_ptr<TTestAsset> const upper = Get("A.png:tex");
	std::shared_ptr<TTestAsset> const target = Get("a.png:tex:r");
	EXPECT_NE(a, upper);
	EXPECT_NE(a, target);
	EXPECT_EQ(3, mCreated);
}

TEST_F(AssetManager, FailedLoadGivesEmptyHandleAndExpiredEntry)
{
	// The entry is made before the loader runs, so a failed load leaves it behind. The object
	// itself dies with the last handle inside GetOrCreate, which is why the count of entries is 1
	// while nothing is live.
	EXPECT_EQ(nullptr, Get("broken.png:tex", false));
	EXPECT_EQ(1, mCreated);
	EXPECT_EQ(0, TTestAsset::sLive);
	EXPECT_EQ(nullptr, mManager.GetAsset("broken.png:tex"));
	EXPECT_EQ(1u, mManager.GetEntryCount());
	// The next request tries again.
	EXPECT_NE(nullptr, Get("broken.png:tex"));
	EXPECT_EQ(2, mCreated);
}

TEST_F(AssetManager, AssetIsFindableWhileItLoads)
{
	std::shared_ptr<TAsset> seenDuringLoad;
	std::shared_ptr<TTestAsset> const asset = mManager.GetOrCreate<TTestAsset>(
		"font.mvec", [] { return std::make_shared<TTestAsset>(); },
		[&](TTestAsset&) {
			// Looks up the key from inside its own load. This works only because the asset is
			// registered before loading starts; a loader that asks for its own key gets the
			// half-loaded object.
			seenDuringLoad = mManager.GetAsset("font.mvec");
			return true;
		});
	EXPECT_EQ(asset, seenDuringLoad);
}

TEST_F(AssetManager, CreateGivingNothingRegistersNothing)
{
	bool loaded = false;
	// The loader would set the flag if it ran, so a false flag shows that an empty handle from the
	// factory ends the call before both registration and loading.
	std::shared_ptr<TTestAsset> const asset = mManager.GetOrCreate<TTestAsset>(
		"x", [] { return std::shared_ptr<TTestAsset>(); },
		[&](TTestAsset&) { return loaded = true; });
	EXPECT_EQ(nullptr, asset);
	EXPECT_FALSE(loaded);
	EXPECT_EQ(0u, mManager.GetEntryCount());
}

TEST_F(AssetManager, NeverAddedNameGivesEmptyHandleAndAddsNoEntry)
{
	EXPECT_EQ(nullptr, mManager.GetAsset("missing"));
	EXPECT_EQ(nullptr, mManager.GetAssetAs<TTestAsset>("missing"));
	EXPECT_EQ(0u, mManager.GetEntryCount());
}

TEST_F(AssetManager, AddOverLiveKeyMakesTheLaterAssetFoundAndKeepsTheEarlierAlive)
{
	auto const earlier = std::make_shared<TTestAsset>(1);
	auto const later = std::make_shared<TTestAsset>(2);
	mManager.AddAsset("k", earlier);
	mManager.AddAsset("k", later);
	EXPECT_EQ(later, mManager.GetAsset("k"));
	EXPECT_EQ(2, TTestAsset::sLive);
	EXPECT_EQ(1, earlier->mSerial);
	EXPECT_EQ(1, earlier.use_count()); // the registry holds no strong reference
	EXPECT_EQ(1, later.use_count());
}

TEST_F(AssetManager, RemoveAsset)
{
	auto const asset = std::make_shared<TTestAsset>();
	mManager.AddAsset("k", asset);
	mManager.RemoveAsset("absent"); // nothing happens
	EXPECT_EQ(asset, mManager.GetAsset("k"));
	EXPECT_EQ(1u, mManager.GetEntryCount());

	mManager.RemoveAsset("k");
	EXPECT_EQ(nullptr, mManager.GetAsset("k"));
	EXPECT_EQ(0u, mManager.GetEntryCount());
	EXPECT_EQ(1, asset.use_count()); // removal leaves the holder's asset alone
	mManager.RemoveAsset("k");       // and a second removal is harmless
}

TEST_F(AssetManager, LiveAssetsAreHandedOutAndKeptAliveByTheirHolder)
{
	// Outlives the inner scope, where a and b go away, and so becomes the only owner of both
	// assets.
	std::vector<std::shared_ptr<TAsset>> kept;
	{
		std::shared_ptr<TTestAsset> a = Get("a");
		std::shared_ptr<TTestAsset> b = Get("b");
		Get("gone"); // freed at once: its entry is expired
		EXPECT_EQ(3u, mManager.GetEntryCount());
		kept = mManager.GetLiveAssets();
		ASSERT_EQ(2u, kept.size());
		EXPECT_EQ(a, kept[0]);
		EXPECT_EQ(b, kept[1]);
	}
	// The holder keeps them: the next request finds them, nothing loads again.
	EXPECT_EQ(kept[0], Get("a"));
	EXPECT_EQ(1, Get("b")->mLoads);
	// Three objects in all: a, b and the one freed at once. The two later requests made none.
	EXPECT_EQ(3, mCreated);
	kept.clear();
	// Entries may outlast their assets, but expired ones are left out of the list.
	EXPECT_TRUE(mManager.GetLiveAssets().empty());
}

TEST_F(AssetManager, TypedLookupChecksTheClass)
{
	auto const texture = std::make_shared<TTestTexture>(7);
	auto const other = std::make_shared<TOtherAsset>();
	mManager.AddAsset("tex", texture);
	mManager.AddAsset("other", other);

	EXPECT_EQ(texture, mManager.GetAssetAs<TTestTexture>("tex"));
	EXPECT_EQ(texture, mManager.GetAssetAs<TTestAsset>("tex")); // through the base
	// The key is live, but TOtherAsset does not descend from TTestAsset, so the typed lookup gives
	// an empty handle instead of a wrongly cast one.
	EXPECT_EQ(nullptr, mManager.GetAssetAs<TTestAsset>("other"));

	// The "get" pattern replaces an asset of another class under its key.
	std::shared_ptr<TTestAsset> const made = Get("other");
	ASSERT_NE(nullptr, made);
	EXPECT_EQ(made, mManager.GetAsset("other"));
	// Replacing the entry does not touch the old asset: its holder still owns it, though the key
	// no longer leads to it.
	EXPECT_EQ(1, other.use_count());
}

TEST_F(AssetManager, ManagerGoesFirstAndAssetsLiveOn)
{
	std::shared_ptr<TTestAsset> kept;
	{
		TAssetManager manager;
		kept = std::make_shared<TTestAsset>(3);
		manager.AddAsset("k", kept);
	}
	EXPECT_EQ(3, kept->mSerial);
	EXPECT_EQ(1, kept.use_count());
}

TEST(AssetManagerInstance, InstalledByThePlatformAndClearedWhenDestroyed)
{
	EXPECT_EQ(nullptr, TAssetManager::GetInstance());
	{
		TAssetManager manager;
		TAssetManager::SetInstance(&manager);
		EXPECT_EQ(&manager, TAssetManager::GetInstance());
		TAssetManager::SetInstance(nullptr);
		EXPECT_EQ(nullptr, TAssetManager::GetInstance());
		// Installed again so that the manager is destroyed while it is the current instance. Its
		// destructor must then clear the pointer, or GetInstance would return a dangling one.
		TAssetManager::SetInstance(&manager);
	}
	EXPECT_EQ(nullptr, TAssetManager::GetInstance());
}

} // namespace
