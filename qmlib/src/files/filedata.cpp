/*
 * Defines the file interface's virtual destructor outside the class, as the default.
 */
#include "files/filedata.h"

TFileData::~TFileData() = default;
