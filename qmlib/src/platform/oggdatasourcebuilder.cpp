#include "platform/oggdatasourcebuilder.h"

#include "sound/memdatasource.h"
#include "app/platform.h"
#include "platform/oggdatasource.h"

std::shared_ptr<TSoundDataSource> TOggDataSourceBuilder::Create(str name, bool stream)
{
	auto ogg = std::make_shared<TOggDataSource>();
	if (!ogg->InitFromFile(name, stream))
		return nullptr;
	if (stream)
		return ogg;
	bool whole = ogg->GetSeconds() < kDecodeWholeBelowSeconds
		|| TPlatform::GetConfig(TPlatform::kKeepOGGUncompressed, str()).to_int() != 0;
	// A sound too big to hold as PCM (or a damaged header claiming so) stays compressed.
	if (whole && ogg->GetRawLength() <= TMemDataSource::kMaxBytes)
		return std::make_shared<TMemDataSource>(ogg);
	return ogg;
}
