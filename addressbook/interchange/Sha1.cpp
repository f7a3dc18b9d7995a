/*
 * Computes SHA-1 digests of whole messages. digestOf runs the whole 64-byte blocks straight from
 * the message through a compression function, then pads the remaining bytes into a two-block
 * buffer and compresses that. The five-word state is carried across every compression call and
 * turned into twenty big-endian bytes at the end. The compression function is picked once per
 * process: the SHA-instruction version on x86-64 when CPUID reports SSSE3, SSE4.1 and SHA, else
 * the portable one. sha1Portable always uses the portable version.
 */
#include "Sha1.h"

#include <bit>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace interchange {
namespace {

using State = std::array<std::uint32_t, 5>;
using Compress = void (*)(State& state, const std::uint8_t* blocks, std::size_t count);

// Each block is sixteen 32-bit words.
constexpr std::size_t kBlockBytes = 64;
constexpr State kInitialState{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

// Most significant byte first: bytes 0x01 0x02 0x03 0x04 give 0x01020304.
std::uint32_t bigEndianWord(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

// FIPS 180-4 as written, a block at a time.
void compressPortable(State& state, const std::uint8_t* blocks, std::size_t count) {
    for (std::size_t block = 0; block < count; ++block) {
        // The message schedule: the block's sixteen words, then 64 more, each the XOR of four
        // earlier words rotated left by one.
        std::array<std::uint32_t, 80> w{};
        for (std::size_t t = 0; t < 16; ++t) {
            w[t] = bigEndianWord(blocks + block * kBlockBytes + t * 4);
        }
        for (std::size_t t = 16; t < 80; ++t) {
            w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        }
        // Working copies; the state gets them added back only after all 80 rounds.
        auto [a, b, c, d, e] = state;
        for (std::size_t t = 0; t < 80; ++t) {
            std::uint32_t f = 0;
            std::uint32_t k = 0;
            // The round function and constant change every 20 rounds.
            if (t < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (t < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (t < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            // Additions wrap modulo 2^32, as the standard requires.
            const std::uint32_t next = std::rotl(a, 5) + f + e + k + w[t];
            e = d;
            d = c;
            c = std::rotl(b, 30);
            b = a;
            a = next;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

#if defined(__x86_64__)

bool processorHasSha() {
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
    unsigned d = 0;
    // Leaf 1 must exist and report SSSE3 (for the byte shuffle) and SSE4.1 (for the lane extract)
    // before leaf 7 is asked about SHA.
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_SSSE3) == 0 || (c & bit_SSE4_1) == 0) {
        return false;
    }
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_SHA) != 0;
}

// Four of the 80 rounds, with the schedule's next four words made from the last sixteen. `e` holds the
// fifth word before the first group and the A..D of four rounds back after it, as SHA1NEXTE wants.
template <int Group>
[[gnu::target("sha,sse4.1"), gnu::always_inline]] inline void fourRounds(__m128i& abcd, __m128i& e,
                                                                         __m128i (&words)[4]) {
    // Groups 0 to 3 use the four loaded vectors as they are. From group 4 on, each group
    // overwrites the oldest vector, words[Group % 4], with the next four schedule words made from
    // all four.
    if constexpr (Group >= 4) {
        const __m128i mixed =
            _mm_xor_si128(_mm_sha1msg1_epu32(words[Group % 4], words[(Group + 1) % 4]), words[(Group + 2) % 4]);
        words[Group % 4] = _mm_sha1msg2_epu32(mixed, words[(Group + 3) % 4]);
    }
    __m128i wordsAndE;
    // In the first group e still holds the block's E in its top lane, added as it is; later,
    // SHA1NEXTE rotates the A of four rounds back by 30 before adding.
    if constexpr (Group == 0) {
        wordsAndE = _mm_add_epi32(e, words[0]);
    } else {
        wordsAndE = _mm_sha1nexte_epu32(e, words[Group % 4]);
    }
    e = abcd;
    // Group / 5 picks the function and constant: groups 0 to 4 give 0, 5 to 9 give 1, and 15 to 19
    // give 3, twenty rounds each.
    abcd = _mm_sha1rnds4_epu32(abcd, wordsAndE, Group / 5);
}

// The fold expands to fourRounds<0> through fourRounds<19> in order, 80 rounds unrolled at compile
// time.
template <int... Group>
[[gnu::target("sha,sse4.1"), gnu::always_inline]] inline void
eightyRounds(__m128i& abcd, __m128i& e, __m128i (&words)[4], std::integer_sequence<int, Group...>) {
    (fourRounds<Group>(abcd, e, words), ...);
}

[[gnu::target("sha,sse4.1")]] void compressSha(State& state, const std::uint8_t* blocks, std::size_t count) {
    // The message's big-endian words with the first in the highest lane.
    const __m128i byteOrder = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    // Shuffle 0x1B reverses the four lanes, so A sits in the highest lane and D in the lowest.
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data())), 0x1B);
    __m128i e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (std::size_t block = 0; block < count; ++block) {
        // Kept to be added back after the block's rounds.
        const __m128i abcdBefore = abcd;
        const __m128i eBefore = e;
        __m128i words[4];
        for (std::size_t i = 0; i < 4; ++i) {
            const auto* at = reinterpret_cast<const __m128i*>(blocks + block * kBlockBytes + i * 16);
            words[i] = _mm_shuffle_epi8(_mm_loadu_si128(at), byteOrder);
        }
        eightyRounds(abcd, e, words, std::make_integer_sequence<int, 20>{});
        // After the last group e holds the A of four rounds back; SHA1NEXTE rotates it and adds
        // the saved E, giving the new E.
        e = _mm_sha1nexte_epu32(e, eBefore);
        abcd = _mm_add_epi32(abcd, abcdBefore);
    }
    // Reversed again, so the words go back in state order.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data()), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e, 3));
}

Compress fastestCompress() {
    return processorHasSha() ? compressSha : compressPortable;
}

#else

Compress fastestCompress() {
    return compressPortable;
}

#endif

Compress chosenCompress() {
    // A function-local static is initialized once, even across threads, so CPUID is asked only
    // once.
    static const Compress chosen = fastestCompress();
    return chosen;
}

// The whole blocks straight from the message, then the padded end: its rest, 0x80, zeros and the length
// in bits, in one block or two.
Sha1Digest digestOf(std::string_view message, Compress compress) {
    State state = kInitialState;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(message.data());
    // For example, 130 bytes give two whole blocks and two bytes of rest.
    const std::size_t wholeBlocks = message.size() / kBlockBytes;
    if (wholeBlocks > 0) {
        compress(state, bytes, wholeBlocks);
    }
    // Zero-initialized, so the padding zeros need no writing.
    std::array<std::uint8_t, 2 * kBlockBytes> tail{};
    const std::size_t rest = message.size() - wholeBlocks * kBlockBytes;
    if (rest > 0) {
        std::memcpy(tail.data(), bytes + wholeBlocks * kBlockBytes, rest);
    }
    tail[rest] = 0x80;
    // The end needs rest + 1 + 8 bytes: rest 55 fits one block exactly, rest 56 needs two. An
    // empty message gives one block holding 0x80 and a zero length.
    const std::size_t tailBlocks = rest + 9 <= kBlockBytes ? 1 : 2;
    const std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
    // The bit length, big-endian, fills the last eight bytes of the final block.
    for (std::size_t i = 0; i < 8; ++i) {
        tail[tailBlocks * kBlockBytes - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    compress(state, tail.data(), tailBlocks);
    Sha1Digest digest{};
    for (std::size_t i = 0; i < state.size(); ++i) {
        for (std::size_t j = 0; j < 4; ++j) {
            // Each state word's bytes go out most significant first.
            digest[i * 4 + j] = static_cast<std::uint8_t>(state[i] >> (24 - 8 * j));
        }
    }
    return digest;
}

} // namespace

Sha1Digest sha1(std::string_view message) {
    return digestOf(message, chosenCompress());
}

Sha1Digest sha1Portable(std::string_view message) {
    return digestOf(message, compressPortable);
}

bool sha1UsesShaInstructions() {
    // True only when the function chosen at first use is not the portable one.
    return chosenCompress() != compressPortable;
}

} // namespace interchange
