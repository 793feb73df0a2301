// The target that makes the test programs' precompiled header (tests/CMakeLists.txt); the
// header is all it compiles.
