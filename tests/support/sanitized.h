// NORVANE_SANITIZED: defined when AddressSanitizer or ThreadSanitizer instruments the
// build, whose allocators and shadow memory do not run under an address-space limit.
// GCC tells by __SANITIZE_ADDRESS__ / __SANITIZE_THREAD__, clang by __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NORVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NORVANE_SANITIZED 1
#endif
#endif
