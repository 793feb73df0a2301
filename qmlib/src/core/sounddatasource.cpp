/*
 * Defines the TSoundDataSource destructor out of line, with the default behaviour.
 */
#include "core/sounddatasource.h"

TSoundDataSource::~TSoundDataSource() = default;
