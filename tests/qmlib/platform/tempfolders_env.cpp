// Linked into every test program that starts a platform: the whole program runs with its
// resources, user, common and desktop folders in one temporary folder, so no test reads
// the demo data or writes into the real home folder.
#include <gtest/gtest.h>

#include <memory>

#include "qmlib/platform/tempfolders.h"

namespace {

class TTempFoldersEnvironment : public ::testing::Environment {
public:
	void SetUp() override { mFolders = std::make_unique<platformtest::TTempFolders>(); }
	void TearDown() override { mFolders.reset(); }

private:
	std::unique_ptr<platformtest::TTempFolders> mFolders;
};

::testing::Environment* const gTempFolders =
	::testing::AddGlobalTestEnvironment(new TTempFoldersEnvironment);

} // namespace
