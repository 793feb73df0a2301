#include "toolkit/listener.h"

namespace OvGUI {

Listener::~Listener() = default;

} // namespace OvGUI
