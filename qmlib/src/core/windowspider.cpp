/*
 * Defines the TWindowSpider destructor out of line, with the default behaviour.
 */
#include "core/windowspider.h"

TWindowSpider::~TWindowSpider() = default;
