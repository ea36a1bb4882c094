// design: the choice between the instruction and the portable count is a set of function
// pointers set on the first call, so a count costs one indirect call per bit set (not per word).
// The instruction's versions are compiled with a target attribute and reached only after the
// processor has been asked; compilers for other processors never see them.
#include "base/bitcount.h"

#if defined(__POPCNT__) || defined(__aarch64__)
// The build's own target has a hardware count: the builtin is that instruction.
#define KELVO_COUNT_BUILTIN 1
#elif (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define KELVO_COUNT_DISPATCH 1
#endif

// Counts set bits in arrays of 32-bit words in three forms: one array, the AND of two, and the AND
// at listed indices with an early stop. The public counts call through three static pointers that
// start at the _first functions. Whichever of these runs first calls bit_count_select, which
// points all three at one family, and then repeats its own call through the new pointer. A later
// bit_count_select can switch the family again.
static inline int count_word_portable(uint32_t x)
{
    // Each 2-bit field becomes the number of its own set bits: 11 gives 3 - 1 = 2, 10 gives 2 - 1
    // = 1, 01 stays 1.
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    // A byte holds at most 8 set bits, which fits in four bits, so the halves can be added first
    // and masked once afterwards.
    x = (x + (x >> 4)) & 0x0f0f0f0fu;
    // The product gathers the sum of all four bytes in the top byte; the sum is at most 32, so it
    // cannot overflow. For 0xF0F0F0F0 the bytes are 4 each here and the result is 16.
    return (int)((x * 0x01010101u) >> 24);
}

static int count_portable(const uint32_t* w, int count)
{
    int n = 0;
    for (int i = 0; i < count; i++) n += count_word_portable(w[i]);
    return n;
}

static int count_and_portable(const uint32_t* a, const uint32_t* b, int count)
{
    int n = 0;
    for (int i = 0; i < count; i++) n += count_word_portable(a[i] & b[i]);
    return n;
}

static int count_and_at_portable(const uint32_t* a, const uint32_t* b, const int* at, int n,
                                 int enough)
{
    int c = 0;
    // The limit is tested before each word, so an enough of 0 or less returns 0 without reading
    // anything. Words are counted whole: with enough 3, a first word of 5 common bits returns 5.
    for (int i = 0; i < n && c < enough; i++) c += count_word_portable(a[at[i]] & b[at[i]]);
    return c;
}

#if defined(KELVO_COUNT_BUILTIN) || defined(KELVO_COUNT_DISPATCH)
#ifdef KELVO_COUNT_DISPATCH
#define KELVO_POPCNT_TARGET __attribute__((target("popcnt")))
#else
#define KELVO_POPCNT_TARGET
#endif

KELVO_POPCNT_TARGET static int count_hardware(const uint32_t* w, int count)
{
    int n = 0;
    for (int i = 0; i < count; i++) n += __builtin_popcount(w[i]);
    return n;
}

KELVO_POPCNT_TARGET static int count_and_hardware(const uint32_t* a, const uint32_t* b, int count)
{
    int n = 0;
    for (int i = 0; i < count; i++) n += __builtin_popcount(a[i] & b[i]);
    return n;
}

KELVO_POPCNT_TARGET static int count_and_at_hardware(const uint32_t* a, const uint32_t* b,
                                                     const int* at, int n, int enough)
{
    int c = 0;
    for (int i = 0; i < n && c < enough; i++) c += __builtin_popcount(a[at[i]] & b[at[i]]);
    return c;
}
#endif

static bool machine_has_popcnt()
{
#if defined(KELVO_COUNT_BUILTIN)
    return true;
#elif defined(KELVO_COUNT_DISPATCH)
    // The query below reads processor data that this call fills in, so the answer also holds when
    // a count runs during static initialisation.
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

static int count_first(const uint32_t* w, int count);
static int count_and_first(const uint32_t* a, const uint32_t* b, int count);

static int count_and_at_first(const uint32_t* a, const uint32_t* b, const int* at, int n, int enough);

// The three pointers must change together, because bit_count_hardware looks at count_words alone
// and answers for all of them.
static int (*count_words)(const uint32_t*, int) = count_first;
static int (*count_and_words)(const uint32_t*, const uint32_t*, int) = count_and_first;
static int (*count_and_at_words)(const uint32_t*, const uint32_t*, const int*, int, int) =
    count_and_at_first;

int bit_count_select(int use_hardware)
{
#if defined(KELVO_COUNT_BUILTIN) || defined(KELVO_COUNT_DISPATCH)
    if (use_hardware && machine_has_popcnt()) {
        count_words = count_hardware;
        count_and_words = count_and_hardware;
        count_and_at_words = count_and_at_hardware;
        return 1;
    }
#endif
    (void)use_hardware;
    count_words = count_portable;
    count_and_words = count_and_portable;
    count_and_at_words = count_and_at_portable;
    return 0;
}

static int count_first(const uint32_t* w, int count)
{
    // This replaces count_words, so the call below reaches a real count and not this function
    // again.
    bit_count_select(1);
    return count_words(w, count);
}

static int count_and_first(const uint32_t* a, const uint32_t* b, int count)
{
    bit_count_select(1);
    return count_and_words(a, b, count);
}

static int count_and_at_first(const uint32_t* a, const uint32_t* b, const int* at, int n, int enough)
{
    bit_count_select(1);
    return count_and_at_words(a, b, at, n, enough);
}

int bit_count(const uint32_t* w, int count)
{
    return count_words(w, count);
}

int bit_count_and(const uint32_t* a, const uint32_t* b, int count)
{
    return count_and_words(a, b, count);
}

int bit_count_and_at(const uint32_t* a, const uint32_t* b, const int* at, int n, int enough)
{
    return count_and_at_words(a, b, at, n, enough);
}

int bit_count_hardware()
{
    // Before the first count the pointer is still count_first, which differs from count_portable
    // and would be reported as hardware.
    if (count_words == count_first) bit_count_select(1);
    return count_words == count_portable ? 0 : 1;
}
