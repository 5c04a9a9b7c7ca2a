// Digests of a buffer's data: MD5 (RFC 1321), CRC-16 and CRC-32.
#include <zlib.h>

#include <bit>
#include <cstring>

#include "native/binary_buffer.h"

namespace zor {
namespace {

using Md5State = std::array<uint32_t, 4>;
constexpr size_t kMd5BlockSize = 64;

/// The integer part of 2^32 * |sin(step + 1)|.
constexpr uint32_t kMd5Sines[] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr int kMd5Rotations[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

void Md5Transform(Md5State& state, const char* block) {
    uint32_t words[16];
    std::memcpy(words, block, sizeof words);
    auto [a, b, c, d] = state;
#pragma GCC unroll 64
    for (size_t step = 0; step < std::size(kMd5Sines); ++step) {
        const size_t round = step / 16;
        uint32_t sum = a + kMd5Sines[step];
        switch (round) {
            case 0: sum += ((b & c) | (~b & d)) + words[step]; break;
            case 1: sum += ((d & b) | (~d & c)) + words[(5 * step + 1) % 16]; break;
            case 2: sum += (b ^ c ^ d) + words[(3 * step + 5) % 16]; break;
            default: sum += (c ^ (b | ~d)) + words[7 * step % 16];
        }
        a = d;
        d = c;
        c = b;
        b += std::rotl(sum, kMd5Rotations[round][step % 4]);
    }
    state = {state[0] + a, state[1] + b, state[2] + c, state[3] + d};
}

/// Takes the whole blocks, and gives what is left over.
std::string_view Md5Update(Md5State& state, std::string_view bytes) {
    for (; bytes.size() >= kMd5BlockSize; bytes.remove_prefix(kMd5BlockSize)) Md5Transform(state, bytes.data());
    return bytes;
}

std::string Md5Text(std::string_view bytes) {
    Md5State state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const uint64_t bits = uint64_t{8} * bytes.size();
    std::string ending = std::string(Md5Update(state, bytes)) + '\x80';
    while ((ending.size() + sizeof bits) % kMd5BlockSize != 0) ending += '\0';
    Md5Update(state, ending.append(reinterpret_cast<const char*>(&bits), sizeof bits));

    for (uint32_t& word : state) word = __builtin_bswap32(word);  // the digest is read low byte first
    return Format("%08x-%08x-%08x-%08x", state[0], state[1], state[2], state[3]);
}

constexpr auto kCrc16Table = [] {
    constexpr uint16_t kReflectedPolynomial = 0xA001;
    std::array<uint16_t, 256> table{};
    for (uint16_t byte = 0; byte < table.size(); ++byte) {
        uint16_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? kReflectedPolynomial : 0);
        table[byte] = crc;
    }
    return table;
}();

uint16_t Crc16(std::string_view bytes) {
    uint16_t crc = 0;
    for (const uint8_t byte : bytes) crc = (crc >> 8) ^ kCrc16Table[LOBYTE(crc) ^ byte];
    return crc;
}

std::string DoBinaryChecksum(InterpreterContext& context, BinarySlot& buffer, int32_t request) {
    enum { kMd5, kCrc16, kCrc32 };
    switch (request) {
        case kMd5: return Md5Text(buffer.Contents());
        case kCrc16: return Format("%04x", Crc16(buffer.Contents()));
        case kCrc32: return Format("%08lx", crc32(0, reinterpret_cast<const Bytef*>(buffer.Data), buffer.Eod));
        default: return context.Fail(Error::BadChecksumRequest);
    }
}

}  // namespace

BUILTIN(BinaryChecksum, Quiet(Bind<DoBinaryChecksum>));

}  // namespace zor
