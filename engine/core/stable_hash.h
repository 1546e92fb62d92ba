// stable_hash.h: the stable hash of short lists that seeds every generator of a day.
// FNV-1a 64 over a canonical encoding: each item adds a type tag and then its bytes
// (integers as 8 little-endian bytes, reals as the bits of a double, text as UTF-8 bytes
// with their length), so [1, "2"] and ["1", 2] differ and the result is the same on every
// target and every run.
#pragma once
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One item of a hashed list. Integers and reals are distinct kinds: 1 and 1.0 hash apart.
class HashItem {
public:
    // Any integer type (size_t differs between targets, so one template takes them all).
    template <std::integral T>
    HashItem(T v) : value_(static_cast<int64_t>(v)) {}
    HashItem(double v) : value_(v) {}
    HashItem(float v) : value_(static_cast<double>(v)) {}
    HashItem(const char* v) : value_(std::string_view(v)) {}
    HashItem(std::string_view v) : value_(v) {}
    HashItem(const std::string& v) : value_(std::string_view(v)) {}

    const std::variant<int64_t, double, std::string_view>& value() const { return value_; }

private:
    std::variant<int64_t, double, std::string_view> value_;
};

uint64_t fnv1a64(std::string_view bytes, uint64_t basis = 0xcbf29ce484222325ULL);
// The list hash; also a seed for Random.
uint64_t stable_hash(std::initializer_list<HashItem> items);
uint64_t stable_hash(const std::vector<HashItem>& items);
// The same hash folded to 32 bits (high xor low) where a smaller seed or key is wanted.
uint32_t stable_hash32(std::initializer_list<HashItem> items);
