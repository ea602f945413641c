#include "reed_solomon.h"

#include <array>

namespace dab {
namespace {

constexpr int kFieldPolynomial = 0x11D;
constexpr int kParity = 16;
constexpr int kN = 255;

struct Field {
    std::array<std::uint8_t, 512> exp{}; // antilog, doubled so that exp[log a + log b] needs no modulo
    std::array<int, 256> log{};          // log[0] marks zero
};

constexpr Field makeField()
{
    Field f;
    int x = 1;
    for (int i = 0; i < 255; ++i) {
        f.exp[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(x);
        f.exp[static_cast<std::size_t>(i) + 255] = static_cast<std::uint8_t>(x);
        f.log[static_cast<std::size_t>(x)] = i;
        x <<= 1;
        if (x & 0x100)
            x ^= kFieldPolynomial;
    }
    f.exp[510] = f.exp[0];
    f.exp[511] = f.exp[1];
    f.log[0] = 255;
    return f;
}

constexpr Field kField = makeField();

std::uint8_t mul(std::uint8_t a, std::uint8_t b)
{
    if (a == 0 || b == 0)
        return 0;
    return kField.exp[static_cast<std::size_t>(kField.log[a]) + static_cast<std::size_t>(kField.log[b])];
}

std::uint8_t divide(std::uint8_t a, std::uint8_t b)
{
    if (a == 0)
        return 0;
    return kField.exp[static_cast<std::size_t>(kField.log[a]) + 255 - static_cast<std::size_t>(kField.log[b])];
}

std::uint8_t alphaPower(int i)
{
    return kField.exp[static_cast<std::size_t>(((i % 255) + 255) % 255)];
}

/// Evaluates a polynomial of the given degree at x.
std::uint8_t evaluate(const std::uint8_t* p, int degree, std::uint8_t x)
{
    std::uint8_t value = 0;
    for (int i = degree; i >= 0; --i)
        value = static_cast<std::uint8_t>(mul(value, x) ^ p[i]);
    return value;
}

} // namespace

int rsDecode(std::span<std::uint8_t, 255> c, int validLength)
{
    std::uint8_t s[kParity];
    bool clean = true;
    for (int j = 0; j < kParity; ++j) {
        s[j] = evaluate(c.data(), kN - 1, alphaPower(j));
        clean = clean && s[j] == 0;
    }
    if (clean)
        return 0;

    // Berlekamp-Massey: the error locator lambda.
    std::uint8_t lambda[kParity + 1] = {1};
    std::uint8_t previous[kParity + 1] = {1};
    int degree = 0;
    int shift = 1;
    std::uint8_t lastDiscrepancy = 1;
    for (int n = 0; n < kParity; ++n) {
        std::uint8_t d = s[n];
        for (int i = 1; i <= degree; ++i)
            d ^= mul(lambda[i], s[n - i]);
        if (d == 0) {
            ++shift;
            continue;
        }
        std::uint8_t saved[kParity + 1];
        for (int i = 0; i <= kParity; ++i)
            saved[i] = lambda[i];
        const std::uint8_t scale = divide(d, lastDiscrepancy);
        for (int i = 0; i + shift <= kParity; ++i)
            lambda[i + shift] ^= mul(scale, previous[i]);
        if (2 * degree <= n) {
            degree = n + 1 - degree;
            for (int i = 0; i <= kParity; ++i)
                previous[i] = saved[i];
            lastDiscrepancy = d;
            shift = 1;
        } else {
            ++shift;
        }
    }
    if (degree > kParity / 2)
        return -1;

    // omega = s * lambda mod x^16
    std::uint8_t omega[kParity] = {};
    for (int i = 0; i < kParity; ++i)
        for (int j = 0; j <= i && j <= degree; ++j)
            omega[i] ^= mul(lambda[j], s[i - j]);

    // Chien search and Forney (first root alpha^0: e = X * omega(1/X) / lambda'(1/X)).
    int positions[kParity];
    std::uint8_t values[kParity];
    int found = 0;
    for (int i = 0; i < kN; ++i) {
        const std::uint8_t inverse = alphaPower(-i);
        if (evaluate(lambda, degree, inverse) != 0)
            continue;
        if (found == degree || i >= validLength)
            return -1;
        std::uint8_t derivative = 0;
        for (int k = 1; k <= degree; k += 2)
            derivative ^= mul(lambda[k], k - 1 == 0 ? 1 : alphaPower(-i * (k - 1)));
        if (derivative == 0)
            return -1;
        const std::uint8_t numerator = mul(alphaPower(i), evaluate(omega, kParity - 1, inverse));
        positions[found] = i;
        values[found] = divide(numerator, derivative);
        ++found;
    }
    if (found != degree)
        return -1;
    for (int k = 0; k < found; ++k)
        c[static_cast<std::size_t>(positions[k])] ^= values[k];
    return found;
}

void rsEncode(std::span<std::uint8_t, 255> c)
{
    // Generator g(x) = prod (x - alpha^j), j = 0..15.
    std::uint8_t g[kParity + 1] = {1};
    for (int j = 0; j < kParity; ++j) {
        const std::uint8_t root = alphaPower(j);
        for (int i = kParity; i > 0; --i)
            g[i] = static_cast<std::uint8_t>(g[i - 1] ^ mul(g[i], root));
        g[0] = mul(g[0], root);
    }
    // Parity = data(x) * x^16 mod g(x), with the data already at x^16 and above.
    std::uint8_t remainder[kN];
    for (int i = 0; i < kN; ++i)
        remainder[i] = i < kParity ? 0 : c[static_cast<std::size_t>(i)];
    for (int i = kN - 1; i >= kParity; --i) {
        const std::uint8_t factor = remainder[i];
        if (factor == 0)
            continue;
        for (int k = 0; k <= kParity; ++k)
            remainder[i - kParity + k] ^= mul(factor, g[k]);
    }
    for (int i = 0; i < kParity; ++i)
        c[static_cast<std::size_t>(i)] = remainder[i];
}

} // namespace dab
