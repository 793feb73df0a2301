/*
 * Defines the TFileData destructor out of line, with the default behaviour.
 */
#include "core/filedata.h"

TFileData::~TFileData() = default;
