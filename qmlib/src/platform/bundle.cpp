/*
 * Returns name and version strings fixed at compile time, which build definitions override.
 */
#include "platform/bundle.h"

#ifndef QM_BUNDLE_NAME
#define QM_BUNDLE_NAME ""
#endif
#ifndef QM_BUNDLE_VERSION
#define QM_BUNDLE_VERSION ""
#endif

char const* GetBundleName()
{
	return QM_BUNDLE_NAME;
}

char const* GetBundleVersion()
{
	return QM_BUNDLE_VERSION;
}
