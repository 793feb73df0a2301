#pragma once

// An environment variable set for as long as the object lives, then given back the value it
// had (or unset again). A fixture that points the program at other folders restores them this
// way: a global environment of the program (the temporary folders) may have set them for
// every test.

#include <cstdlib>
#include <optional>
#include <string>

class TScopedEnv {
public:
	TScopedEnv(char const* name, std::string const& value) : mName(name)
	{
		if (char const* old = std::getenv(name))
			mOld = old;
		setenv(name, value.c_str(), 1);
	}
	~TScopedEnv()
	{
		if (mOld)
			setenv(mName.c_str(), mOld->c_str(), 1);
		else
			unsetenv(mName.c_str());
	}
	TScopedEnv(TScopedEnv const&) = delete;
	TScopedEnv& operator=(TScopedEnv const&) = delete;

private:
	std::string mName;
	std::optional<std::string> mOld;
};
