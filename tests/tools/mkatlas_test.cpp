// The picture maker (tools/mkatlas): the large pictures of the demo, cut into chunks from
// data-src/pictures.txt, are committed exactly as it makes them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include "support/sourcedir.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(fs::path const& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file of the folder and its subfolders, by its path below the folder.
std::set<std::string> Files(fs::path const& folder)
{
	std::set<std::string> files;
	for (auto const& entry : fs::recursive_directory_iterator(folder))
		if (entry.is_regular_file())
			files.insert(fs::relative(entry.path(), folder).string());
	return files;
}

TEST(MkAtlasTest, TheCommittedChunkedPicturesAreWhatTheToolMakes)
{
	fs::path const source = QM_SOURCE_DIR;
	fs::path const graphics = source / "data" / "assets" / "graphics";
	fs::path const work = fs::temp_directory_path() / ("mkatlas_test_" + std::to_string(::getpid()));
	fs::remove_all(work);
	fs::create_directories(work);
	std::string const command = std::string(qmtest::atlasProgram()) + " chunked '" +
	                            (source / "data-src" / "pictures.txt").string() + "' '" +
	                            work.string() + "'";
	ASSERT_EQ(std::system(command.c_str()), 0) << command;
	std::set<std::string> const made = Files(work);
	EXPECT_FALSE(made.empty());
	for (std::string const& name : made)
		EXPECT_TRUE(Bytes(work / name) == Bytes(graphics / name))
			<< name << ": remake it with the target atlas_images";
	fs::remove_all(work);
}

} // namespace
