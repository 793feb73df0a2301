#include "support/sourcedir.h"

namespace qmtest {

char const* sourceDir()
{
	return QM_CHECKOUT_DIR;
}

} // namespace qmtest
