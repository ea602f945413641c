#include "ksv/rs_codec.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "ksv/system.h"

namespace {

int modOrder(const KsvRsCodec* c, int x)
{
    while (x >= c->fieldOrder)
        x -= c->fieldOrder;
    return x;
}

int multiply(const KsvRsCodec* c, int a, int b)
{
    if (a == 0 || b == 0)
        return 0;
    return c->antilog[modOrder(c, c->log[a] + c->log[b])];
}

int divide(const KsvRsCodec* c, int a, int b)
{
    if (a == 0)
        return 0;
    return c->antilog[modOrder(c, c->log[a] + c->fieldOrder - c->log[b])];
}

int power(const KsvRsCodec* c, int exponent)
{
    exponent %= c->fieldOrder;
    if (exponent < 0)
        exponent += c->fieldOrder;
    return c->antilog[exponent];
}

// Horner's rule in the logarithm domain.
int evaluate(const KsvRsCodec* c, const int* poly, int degree, int x)
{
    if (x == 0)
        return poly[0];
    const int logX = c->log[x];
    int value = 0;
    for (int i = degree; i >= 0; --i) {
        value = value == 0 ? 0 : c->antilog[modOrder(c, c->log[value] + logX)];
        value ^= poly[i];
    }
    return value;
}

void buildField(KsvRsCodec* c)
{
    const int size = c->fieldOrder + 1;
    int element = 1;
    for (int i = 0; i < c->fieldOrder; ++i) {
        c->antilog[i] = element;
        c->log[element] = i;
        element <<= 1;
        if (element & size)
            element = (element & (size - 1)) ^ c->fieldPolynomial;
    }
    c->antilog[c->fieldOrder] = 0;
    c->log[0] = c->fieldOrder;
}

void buildGenerator(KsvRsCodec* c)
{
    std::fill(std::begin(c->generator), std::end(c->generator), 0);
    c->generator[0] = 1;
    for (int i = 0; i < c->roots; ++i) {
        const int root = power(c, (c->firstRoot + i) * c->primitiveExponent);
        // g(x) = g(x) (x - root)
        for (int j = i + 1; j > 0; --j)
            c->generator[j] = c->generator[j - 1] ^ multiply(c, c->generator[j], root);
        c->generator[0] = multiply(c, c->generator[0], root);
    }
}

int degreeOf(const int* poly, int size)
{
    for (int i = size - 1; i > 0; --i) {
        if (poly[i] != 0)
            return i;
    }
    return 0;
}

void shiftUp(int* poly, int size)
{
    for (int i = size - 1; i > 0; --i)
        poly[i] = poly[i - 1];
    poly[0] = 0;
}

// Berlekamp-Massey with erasures, started from the erasure locator; leaves the locator in codec->locator.
void berlekampMassey(KsvRsCodec* c, int erasureCount)
{
    const int size = c->roots + 1;
    int* lambda = c->locator;
    int* b = c->locatorPrevious;
    int* t = c->locatorNext;
    std::copy(c->erasureLocator, c->erasureLocator + size, lambda);
    std::copy(lambda, lambda + size, b);
    int el = erasureCount;
    for (int r = erasureCount + 1; r <= c->roots; ++r) {
        int discrepancy = 0;
        for (int i = 0; i < r; ++i)
            discrepancy ^= multiply(c, lambda[i], c->syndromes[r - i - 1]);
        if (discrepancy == 0) {
            shiftUp(b, size);
            continue;
        }
        t[0] = lambda[0];
        for (int i = 1; i < size; ++i)
            t[i] = lambda[i] ^ multiply(c, discrepancy, b[i - 1]);
        if (2 * el <= r + erasureCount - 1) {
            el = r + erasureCount - el;
            for (int i = 0; i < size; ++i)
                b[i] = divide(c, lambda[i], discrepancy);
        } else {
            shiftUp(b, size);
        }
        std::copy(t, t + size, lambda);
    }
}

int correct(KsvRsCodec* c, std::uint8_t* codeword, int erasureCount)
{
    const int n = c->length;
    int* erasures = c->errorPositions; // exponents of the erasures, replaced by the error positions below
    std::fill(std::begin(c->erasureLocator), std::end(c->erasureLocator), 0);
    c->erasureLocator[0] = 1;
    for (int e = 0; e < erasureCount; ++e) {
        const int x = power(c, erasures[e] * c->primitiveExponent);
        for (int j = e + 1; j > 0; --j)
            c->erasureLocator[j] ^= multiply(c, x, c->erasureLocator[j - 1]);
    }
    berlekampMassey(c, erasureCount);
    const int degree = degreeOf(c->locator, c->roots + 1);
    if (degree == 0)
        return -1;

    // Chien search: a root alpha^j of the locator marks an error at the exponent (order - j) mod order.
    int found = 0;
    for (int j = 1; j <= c->fieldOrder && found < degree; ++j) {
        if (evaluate(c, c->locator, degree, power(c, j)) != 0)
            continue;
        const int exponent = (c->fieldOrder - j) % c->fieldOrder;
        if (exponent >= n)
            return -1;
        c->rootList[found] = j;
        c->errorPositions[found] = exponent;
        ++found;
    }
    if (found != degree)
        return -1;

    // Omega(x) = S(x) Lambda(x) mod x^roots.
    for (int i = 0; i < c->roots; ++i) {
        int value = 0;
        for (int j = 0; j <= std::min(i, degree); ++j)
            value ^= multiply(c, c->syndromes[i - j], c->locator[j]);
        c->evaluator[i] = value;
    }
    // Forney: Y = X^(1 - first root) Omega(X^-1) / Lambda'(X^-1); only odd powers enter the derivative.
    for (int e = 0; e < found; ++e) {
        const int rootExponent = c->rootList[e];
        const int omega = evaluate(c, c->evaluator, c->roots - 1, power(c, rootExponent));
        int derivative = 0;
        for (int i = 1; i <= degree; i += 2)
            derivative ^= multiply(c, c->locator[i], power(c, rootExponent * (i - 1)));
        if (derivative == 0)
            return -1;
        const int scale = power(c, c->errorPositions[e] * (1 - c->firstRoot));
        c->errorMagnitudes[e] = multiply(c, scale, divide(c, omega, derivative));
    }
    for (int e = 0; e < found; ++e) {
        const int index = n - 1 - c->errorPositions[e];
        codeword[index] = static_cast<std::uint8_t>(codeword[index] ^ c->errorMagnitudes[e]);
    }
    return found;
}

} // namespace

int KsvTools_RsCreate(KsvRsCodec* codec, int symbolSize, int fieldPolynomial, int firstRoot, int, int roots,
                      int padding)
{
    std::memset(codec, 0, sizeof *codec);
    if (symbolSize < 2 || symbolSize > kRsMaxSymbolSize || roots < 1 || roots > kRsMaxRoots)
        return -1;
    const int order = (1 << symbolSize) - 1;
    if (padding < 0 || roots >= order - padding)
        return -1;
    codec->symbolSize = symbolSize;
    codec->fieldOrder = order;
    codec->length = order - padding;
    codec->messageLength = codec->length - roots;
    codec->roots = roots;
    codec->rootsMinus1 = roots - 1;
    codec->capacity = roots / 2;
    codec->firstRoot = firstRoot;
    codec->primitiveExponent = 1; // the primitive element is always alpha = x
    codec->fieldPolynomial = fieldPolynomial & order;
    codec->logOfZero = order;
    buildField(codec);
    buildGenerator(codec);
    return 0;
}

int KsvTools_RsDecode(KsvRsCodec* c, std::uint8_t* codeword, const int* erasures, int erasureCount)
{
    const int n = c->length;
    if (erasureCount < 0 || erasureCount > c->roots)
        return -1;
    const std::size_t receivedBytes = sizeof(int) * static_cast<std::size_t>(n);
    auto* received = static_cast<int*>(KsvTools_ScratchAlloc(receivedBytes));
    for (int i = 0; i < n; ++i)
        received[i] = codeword[n - 1 - i];
    int highest = n - 1; // Horner starts at the highest coefficient that is not 0 (the padding is 0)
    while (highest > 0 && received[highest] == 0)
        --highest;
    for (int e = 0; e < erasureCount; ++e)
        c->errorPositions[e] = n - 1 - erasures[e];

    bool clean = true;
    for (int j = 0; j < c->roots; ++j) {
        c->syndromes[j] = evaluate(c, received, highest, power(c, (c->firstRoot + j) * c->primitiveExponent));
        clean = clean && c->syndromes[j] == 0;
    }
    const int result = clean ? 0 : correct(c, codeword, erasureCount);
    KsvTools_ScratchFree(receivedBytes);
    return result;
}

void KsvTools_RsEncode(const KsvRsCodec* c, const std::uint8_t* message, std::uint8_t* parity)
{
    const int roots = c->roots;
    int registers[kRsMaxRoots] = {};
    for (int i = 0; i < c->messageLength; ++i) {
        const int feedback = message[i] ^ registers[0];
        for (int j = 0; j < roots - 1; ++j)
            registers[j] = registers[j + 1] ^ multiply(c, feedback, c->generator[roots - 1 - j]);
        registers[roots - 1] = multiply(c, feedback, c->generator[0]);
    }
    for (int j = 0; j < roots; ++j)
        parity[j] = static_cast<std::uint8_t>(registers[j]);
}

void KsvTools_RsFree(KsvRsCodec* codec)
{
    std::memset(codec, 0, sizeof *codec);
}
