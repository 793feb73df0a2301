/*
 * Hands out paths from three macros that the compiler's command line must define.
 */
#include "support/sourcedir.h"

namespace qmtest {

char const* sourceDir()
{
	return QM_CHECKOUT_DIR;
}

char const* gameProgram()
{
	return QM_GAME_PROGRAM;
}

char const* atlasProgram()
{
	return QM_ATLAS_PROGRAM;
}

} // namespace qmtest
