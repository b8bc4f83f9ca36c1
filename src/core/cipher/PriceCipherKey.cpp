/*
 * Draws cipher keys from a Mersenne Twister kept per thread and seeded once with eight words from
 * std::random_device.
 */
#include "core/cipher/PriceCipherKey.h"

#include <random>

namespace core {

namespace {

std::mt19937& keyGenerator()
{
    thread_local std::mt19937 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937(seed);
    }();
    return generator;
}

} // namespace

QString makePriceCipherKey(int length, const QString& symbols)
{
    // Each position is drawn on its own over indices 0 to size - 1, so a key may repeat a symbol.
    std::uniform_int_distribution<qsizetype> pick(0, symbols.size() - 1);
    QString key;
    key.reserve(length);
    for (int i = 0; i < length; ++i)
        key.append(symbols.at(pick(keyGenerator())));
    return key;
}

} // namespace core
