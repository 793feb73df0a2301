/*
 * Holds the process-wide factory pointers and builds device and stream halves through them;
 * without them a plain device is made, but no stream half.
 */
#include "sound/soundbackend.h"

#include "sound/soundstream.h"
#include "sound/soundthread.h"

TSoundBackEnd::TFactory TSoundBackEnd::sFactory = nullptr;
TSoundBackEnd::TStreamFactory TSoundBackEnd::sStreamFactory = nullptr;

TSoundBackEnd::TSoundBackEnd() = default;
// Defined here because destroying mThread and the stream lists needs their complete types.
TSoundBackEnd::~TSoundBackEnd() = default;

void TSoundBackEnd::SetFactories(TFactory factory, TStreamFactory streamFactory)
{
	sFactory = factory;
	sStreamFactory = streamFactory;
}

std::unique_ptr<TSoundBackEnd> TSoundBackEnd::Create()
{
	if (sFactory)
		return sFactory();
	return std::make_unique<TSoundBackEnd>();
}

std::unique_ptr<TSoundStreamBackEnd> TSoundBackEnd::CreateStream()
{
	return sStreamFactory ? sStreamFactory() : nullptr;
}
