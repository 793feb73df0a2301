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

} // namespace qmtest
