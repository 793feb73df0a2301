/*
 * Defines the virtual destructor through which derived sources are destroyed.
 */
#include "sound/sounddatasource.h"

TSoundDataSource::~TSoundDataSource() = default;
