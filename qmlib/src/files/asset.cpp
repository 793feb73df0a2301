/*
 * Supplies do-nothing hooks, so subclasses without device resources need no overrides.
 */
#include "files/asset.h"

TAsset::~TAsset() = default;

void TAsset::Release() {}

void TAsset::Restore() {}
