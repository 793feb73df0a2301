#pragma once

#include <memory>
#include <vector>

class WaveMakerType;

// The wave types, built in code: index 0 is "wave1", with the looks (animations)
// "straightwave1", "straightwave2" and "straightwave3". Level files name a type by its index.
class WaveMakerManager {
public:
	static WaveMakerManager* instance();
	static void deleteInstance();

	~WaveMakerManager();
	WaveMakerManager(WaveMakerManager const&) = delete;
	WaveMakerManager& operator=(WaveMakerManager const&) = delete;

	// Null for an index outside the table.
	WaveMakerType* getWaveMakerType(int index) const;
	// -1 when the type is not in the table.
	int getIndexOfType(WaveMakerType const* type) const;
	int getNumTypes() const { return int(types.size()); }
	// Advances every type's animations; once a frame.
	void update();

private:
	WaveMakerManager();

	static std::unique_ptr<WaveMakerManager> sInstance;

	std::vector<std::unique_ptr<WaveMakerType>> types;
};
