/*
 * Checks the class identity, device hooks and self-handles that TAsset gives its descendants.
 * TRenderTarget sits two levels below TAsset, with TTone on a separate branch, so a lookup has to
 * climb the whole chain and still refuse a sibling. The hooks are called through a TAsset
 * reference, which makes the counters in TRenderTarget move only if the calls are virtual.
 */
#include <gtest/gtest.h>

#include <memory>

#include "files/asset.h"

namespace {

class TPicture : public TAsset {
	QM_CLASS(TPicture, TAsset)
};

class TRenderTarget : public TPicture {
	QM_CLASS(TRenderTarget, TPicture)

public:
	// Counts the device hooks a derived asset receives through the base.
	void Release() override { ++mReleases; }
	void Restore() override { ++mRestores; }

	int mReleases = 0;
	int mRestores = 0;
};

class TTone : public TAsset {
	QM_CLASS(TTone, TAsset)
};

TEST(Asset, IsKindOfThroughTheBaseChain)
{
	auto const target = std::make_shared<TRenderTarget>();
	TAsset const& asset = *target;
	EXPECT_STREQ("TRenderTarget", asset.GetTypeName());
	EXPECT_TRUE(asset.IsKindOf(TAsset::ClassId()));
	EXPECT_TRUE(asset.IsKindOf(TPicture::ClassId()));
	EXPECT_TRUE(asset.IsKindOf(TRenderTarget::ClassId()));
	EXPECT_FALSE(asset.IsKindOf(TTone::ClassId()));
	EXPECT_TRUE(TTone().IsKindOf(TAsset::ClassId()));
	EXPECT_FALSE(TPicture().IsKindOf(TRenderTarget::ClassId()));
}

TEST(Asset, BaseAcceptsOnlyItsOwnId)
{
	TAsset const base;
	EXPECT_STREQ("TAsset", base.GetTypeName());
	EXPECT_TRUE(base.IsKindOf(TAsset::ClassId()));
	EXPECT_FALSE(base.IsKindOf(TPicture::ClassId()));
	EXPECT_FALSE(base.IsKindOf(TRenderTarget::ClassId()));
	EXPECT_FALSE(base.IsKindOf(TTone::ClassId()));
	// An object of the base can be built directly, as above, yet its class id reports that it is
	// not creatable.
	EXPECT_FALSE(TAsset::ClassId()->IsCreatable());
}

TEST(Asset, DeviceHooksAreVirtual)
{
	auto const target = std::make_shared<TRenderTarget>();
	TAsset& asset = *target;
	asset.Release();
	asset.Restore();
	asset.Restore();
	EXPECT_EQ(1, target->mReleases);
	EXPECT_EQ(2, target->mRestores);
	TAsset plain;
	plain.Release(); // the base hooks do nothing
	plain.Restore();
}

TEST(Asset, HandsOutHandlesToItselfOnceOwned)
{
	auto const picture = std::make_shared<TPicture>();
	std::shared_ptr<TAsset> const self = picture->shared_from_this();
	EXPECT_EQ(picture, self);
	// The count is 2 because both handles share one control block; a second, separate block would
	// leave it at 1 and free the object twice.
	EXPECT_EQ(2, picture.use_count());

	std::weak_ptr<TAsset> const weak = picture->weak_from_this();
	EXPECT_FALSE(weak.expired());
	TPicture unowned;
	EXPECT_TRUE(unowned.weak_from_this().expired());
}

} // namespace
