/*
 * Picks a builder by the text after the name's last dot, and failing that probes for a file under
 * each registered extension.
 */
#include "sound/sounddatasourcefactory.h"

#include "files/file.h"
#include "sound/sounddatasource.h"
#include "sound/sounddatasourcebuilder.h"

TSoundDataSourceBuilder::~TSoundDataSourceBuilder() = default;

void TSoundDataSourceFactory::Register(str extension, TSoundDataSourceBuilder* builder)
{
	if (builder)
		mBuilderMap[extension] = builder;
	else
		mBuilderMap.erase(extension);
}

std::shared_ptr<TSoundDataSource> TSoundDataSourceFactory::Create(str name, bool stream)
{
	uint32_t dot = name.find('.', str::kReverse);
	if (dot != str::kNotFound) {
		auto it = mBuilderMap.find(name.substr(dot + 1));
		if (it != mBuilderMap.end())
			return it->second->Create(name, stream);
	}
	// With no builder for "v2", the name "click.v2" is probed as "click.v2.wav" when "wav" is
	// registered.
	for (auto const& [extension, builder] : mBuilderMap) {
		if (TFile::Exists(name + "." + extension))
			return builder->Create(name, stream);
	}
	return nullptr;
}
