/*
 * Interfaces for the current time and for random values, with system implementations, so code that
 * needs them can be given other implementations.
 */
#pragma once

#include <QDateTime>
#include <QRandomGenerator>

namespace common {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Uniform values in [0, 1), seeded from the clock on request.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seedFromClock() = 0;
    virtual double next() = 0;
};

class SystemRandom final : public RandomSource {
public:
    // Only the low 32 bits of the epoch milliseconds seed the generator.
    void seedFromClock() override { m_gen.seed(quint32(QDateTime::currentMSecsSinceEpoch())); }
    double next() override { return m_gen.generateDouble(); }

private:
    QRandomGenerator m_gen;
};

} // namespace common
