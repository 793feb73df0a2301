#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "game/levels/scriptquota.h"

// Owned objects in numbered slots (the number is the id; the lowest empty slot is reused) that
// a pass over them may add to or remove from. A removal while the pass runs empties the slot
// at once but keeps the object alive until the pass is over: the object removed may be the
// one whose callback is running.
template <class T>
class PassSafeSlots {
public:
	// The lowest empty slot, or a new one.
	int newId()
	{
		for (size_t i = 0; i < slots.size(); ++i) {
			if (!slots[i])
				return int(i);
		}
		slots.emplace_back();
		return int(slots.size() - 1);
	}
	// Stores the object in a new slot and returns its id.
	int add(std::unique_ptr<T> item)
	{
		int const id = newId();
		slots[size_t(id)] = std::move(item);
		return id;
	}
	// Null for an id that names no object.
	T* get(int id) const
	{
		if (id < 0 || size_t(id) >= slots.size())
			return nullptr;
		return slots[size_t(id)].get();
	}
	// Ignores an id that names no object.
	void remove(int id)
	{
		if (!get(id))
			return;
		if (passes > 0)
			removed.push_back(std::move(slots[size_t(id)]));
		slots[size_t(id)].reset();
	}
	size_t slotCount() const { return slots.size(); }
	// The slots that hold an object.
	size_t count() const { return HeldSlots(slots); }

	// Calls f on every object in slot order, by index and re-reading the size: f may add or
	// remove objects (its own included).
	template <class F>
	void pass(F f)
	{
		++passes;
		for (size_t i = 0; i < slots.size(); ++i) {
			if (T* item = slots[i].get())
				f(item);
		}
		if (--passes == 0)
			removed.clear();
	}
	// Calls f on every object in slot order; f changes no slot.
	template <class F>
	void forEach(F f) const
	{
		for (auto const& item : slots) {
			if (item)
				f(item.get());
		}
	}

private:
	std::vector<std::unique_ptr<T>> slots;
	std::vector<std::unique_ptr<T>> removed;
	int passes = 0;
};
