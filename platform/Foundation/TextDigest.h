#pragma once
// A short, stable digest of a text (64-bit FNV-1a): the same text gives the same digest in
// every run and on every machine. Not for secrets.
#include <cstdint>
#include <string>

namespace TextDigest {
uint64_t fnv1a64(const std::string& text, uint64_t basis = 0xcbf29ce484222325ULL);
// Sixteen lower-case hexadecimal digits of fnv1a64.
std::string hex(const std::string& text);
}  // namespace TextDigest
