#include "engine/core/stable_hash.h"

#include <cstring>

namespace {

constexpr uint64_t fnv_prime = 0x100000001b3ULL;

uint64_t double_bits(double d) {
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

uint64_t mix_byte(uint64_t h, unsigned char b) { return (h ^ b) * fnv_prime; }

uint64_t mix_u64(uint64_t h, uint64_t v) {
    for (int i = 0; i < 8; ++i) h = mix_byte(h, static_cast<unsigned char>(v >> (8 * i)));
    return h;
}

template <typename Range>
uint64_t hash_items(const Range& items) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (const HashItem& item : items) {
        const auto& v = item.value();
        if (const int64_t* i = std::get_if<int64_t>(&v)) {
            h = mix_byte(h, 'i');
            h = mix_u64(h, static_cast<uint64_t>(*i));
        } else if (const double* d = std::get_if<double>(&v)) {
            h = mix_byte(h, 'f');
            h = mix_u64(h, double_bits(*d == 0.0 ? 0.0 : *d));  // -0 and +0 alike
        } else {
            const std::string_view s = std::get<std::string_view>(v);
            h = mix_byte(h, 's');
            h = mix_u64(h, s.size());
            for (char c : s) h = mix_byte(h, static_cast<unsigned char>(c));
        }
    }
    return h;
}

}  // namespace

uint64_t fnv1a64(std::string_view bytes, uint64_t basis) {
    uint64_t h = basis;
    for (char c : bytes) h = mix_byte(h, static_cast<unsigned char>(c));
    return h;
}

uint64_t stable_hash(std::initializer_list<HashItem> items) { return hash_items(items); }
uint64_t stable_hash(const std::vector<HashItem>& items) { return hash_items(items); }

uint32_t stable_hash32(std::initializer_list<HashItem> items) {
    const uint64_t h = hash_items(items);
    return static_cast<uint32_t>(h ^ (h >> 32));
}
