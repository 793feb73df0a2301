#pragma once

// QM_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer, under GCC (which says so with
// __SANITIZE_ADDRESS__) and under clang (which says so only through __has_feature); 0
// otherwise. Code that sets the sanitizer's options or works around it asks this, so that
// both compilers' sanitizer builds behave the same.
#if defined(__SANITIZE_ADDRESS__)
#define QM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef QM_ADDRESS_SANITIZER
#define QM_ADDRESS_SANITIZER 0
#endif
