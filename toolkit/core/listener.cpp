#include "toolkit/core/listener.h"

namespace OvGUI {

Listener::~Listener() = default;

} // namespace OvGUI
