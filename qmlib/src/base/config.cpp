/*
 * Defines the one shared configuration map, empty until something is stored.
 */
#include "base/config.h"

std::map<str, str> TConfig::mConfigMap;
