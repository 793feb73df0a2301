#pragma once

// What the build knows about the program: the product's name (its folder name when no
// configured name is used) and its version. Set by the build from the project.
char const* GetBundleName();
char const* GetBundleVersion();
