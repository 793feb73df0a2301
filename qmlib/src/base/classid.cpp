#include "base/classid.h"

#include <cstring>
#include <map>
#include <mutex>

#include "base/debug.h"

namespace {

struct TNameLess {
	bool operator()(char const* a, char const* b) const { return std::strcmp(a, b) < 0; }
};

// Records are made on first use of a class's id, which may happen on any thread, and are
// destroyed during shut-down in no fixed order relative to other statics: the registry is
// therefore locked and never destroyed.
struct TClassRegistry {
	std::mutex mMutex;
	std::map<char const*, TClassId, TNameLess> mByName;
};

TClassRegistry& Registry()
{
	static TClassRegistry* const sRegistry = new TClassRegistry;
	return *sRegistry;
}

} // namespace

TClassInfo::TClassInfo(char const* name, TClassId base, TClassId root, TAnyFactory factory)
	: mName(name), mBase(base), mRoot(root), mFactory(factory)
{
	TClassRegistry& registry = Registry();
	std::lock_guard<std::mutex> lock(registry.mMutex);
	auto const [it, added] = registry.mByName.emplace(mName, this);
	if (!added)
		WriteDbgError("ERROR: class name %s is already taken; the later class is not found by name",
		         mName);
}

TClassInfo::~TClassInfo()
{
	TClassRegistry& registry = Registry();
	std::lock_guard<std::mutex> lock(registry.mMutex);
	auto const it = registry.mByName.find(mName);
	if (it != registry.mByName.end() && it->second == this)
		registry.mByName.erase(it);
}

bool TClassInfo::IsA(TClassId id) const
{
	for (TClassId c = this; c != nullptr; c = c->mBase) {
		if (c == id)
			return true;
	}
	return false;
}

TClassId FindClass(char const* name)
{
	if (name == nullptr)
		return nullptr;
	TClassRegistry& registry = Registry();
	std::lock_guard<std::mutex> lock(registry.mMutex);
	auto const it = registry.mByName.find(name);
	return it == registry.mByName.end() ? nullptr : it->second;
}
