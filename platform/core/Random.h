#pragma once

#include <cstdint>

namespace platform {

// A seedable pseudo-random stream drawn like the C library's random(): values 0..2^31-1,
// used as random() modulo n. Separate streams keep what decides the game apart from cosmetics.
class Random {
public:
    explicit Random(uint64_t seed = 1) { seed_(seed); }
    // Restarts the stream from a seed.
    void seed(uint64_t s) { seed_(s); }
    // Next value in 0..2147483647.
    long next() {
        uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + inc_;
        uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = uint32_t(old >> 59u);
        uint32_t r = (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
        return long(r >> 1);
    }
    // next() modulo n (0 when n <= 0).
    long mod(long n) { return n > 0 ? next() % n : 0; }
    // Two streams are equal when they will draw the same values.
    bool operator==(const Random&) const = default;

    // The stream that decides the board (refills, item spots, shuffles, searches).
    static Random& game();
    // The stream for looks only (jitter, sparkles, delays).
    static Random& cosmetic();

private:
    void seed_(uint64_t s) {
        state_ = 0;
        inc_ = (s << 1u) | 1u;
        next();
        state_ += 0x853c49e6748fea9bULL ^ s;
        next();
    }
    uint64_t state_ = 0, inc_ = 1;
};

inline Random& Random::game() {
    static Random r(1);
    return r;
}

inline Random& Random::cosmetic() {
    static Random r(2);
    return r;
}

} // namespace platform
