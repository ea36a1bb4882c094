// Population counts: the instruction (where the machine has it) and the portable count agree
// with a bit-by-bit count on words that stress each step of the portable routine.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/bitcount.h"

static int count_slowly(const std::vector<uint32_t>& w, int count)
{
    int n = 0;
    for (int i = 0; i < count; i++)
        for (int b = 0; b < 32; b++) n += (w[i] >> b) & 1u;
    return n;
}

TEST(BitCount, BothRoutinesCountEveryBit)
{
    std::vector<uint32_t> a = {0u, 0xffffffffu, 0x80000000u, 1u, 0x55555555u, 0xaaaaaaaau,
                               0x0f0f0f0fu, 0xf0f0f0f0u, 0x00ff00ffu, 0x7fffffffu, 0xfffffffeu};
    std::mt19937 rng(5u);
    for (int i = 0; i < 53; i++) a.push_back(rng());
    std::vector<uint32_t> b(a.rbegin(), a.rend());
    std::vector<uint32_t> both(a.size());
    for (size_t i = 0; i < a.size(); i++) both[i] = a[i] & b[i];
    for (int hardware : {1, 0}) {
        SCOPED_TRACE(hardware);
        bit_count_select(hardware);
        for (int count : {0, 1, 2, 7, (int)a.size()}) {
            SCOPED_TRACE(count);
            EXPECT_EQ(bit_count(a.data(), count), count_slowly(a, count));
            EXPECT_EQ(bit_count_and(a.data(), b.data(), count), count_slowly(both, count));
        }
        EXPECT_EQ(bit_count(a.data(), -1), 0);
        // the words named by an index list; a count that may stop early still reaches its limit
        std::vector<int> at = {0, 3, 4, 9, 20, 63};
        int full = 0;
        for (int i : at) full += count_slowly(std::vector<uint32_t>{both[i]}, 1);
        EXPECT_EQ(bit_count_and_at(a.data(), b.data(), at.data(), (int)at.size(), 1 << 30), full);
        EXPECT_EQ(bit_count_and_at(a.data(), b.data(), at.data(), 0, 5), 0);
        int part = bit_count_and_at(a.data(), b.data(), at.data(), (int)at.size(), 5);
        EXPECT_GE(part, 5);
        EXPECT_LE(part, full);
        for (size_t i = 0; i < a.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(bit_count(&a[i], 1), count_slowly(std::vector<uint32_t>{a[i]}, 1));
        }
    }
    bit_count_select(1);
}

TEST(BitCount, PortableRoutineCanBeChosen)
{
    EXPECT_EQ(bit_count_select(0), 0);
    EXPECT_EQ(bit_count_hardware(), 0);
    bit_count_select(1);
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    EXPECT_EQ(bit_count_hardware(), __builtin_cpu_supports("popcnt") ? 1 : 0);
#endif
}
