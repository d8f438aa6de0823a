// SPDX-License-Identifier: MIT
// Compiled with ENGINE an engine whose values are not uniform words of 64
// or 32 bits: vqr::flat_distribution must refuse it, with its message.
#include <vqr/flat.hpp>

#include <random>

double refused_draw();
double refused_draw()
{
    ENGINE engine;
    vqr::flat_distribution d;
    return d(engine);
}
