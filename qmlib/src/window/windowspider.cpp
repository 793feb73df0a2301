/*
 * Gives the visitor interface its virtual destructor, defined here once.
 */
#include "window/windowspider.h"

TWindowSpider::~TWindowSpider() = default;
