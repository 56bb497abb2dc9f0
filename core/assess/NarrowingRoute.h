// How a step that narrows to single after every operation, as the x87 does
// it, may be taken, and what lets doubles stand in for the x87.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace corvan {

// Extended takes every value through the x87.  Fastest takes most values
// through doubles, as many at a time as the processor allows, and hands the
// x87 every value whose single the doubles cannot vouch for.  FourLanes is
// Fastest with at most four doubles to a vector where a step has a wider
// form.  All give the same bits; Extended and FourLanes are there so that a
// test can hold each route against the others.
enum class NarrowingRoute { Fastest, FourLanes, Extended };

// Whether every number within doubt of v rounds to the single f, v's own
// single.  Rounding to single steps at the halfway points between singles;
// f is vouched for when v lies closer to f than they do by more than
// doubt.  The room is read off f's exponent: half a spacing, and half of
// that where f is a power of two and the spacing below it is half as wide.
// A subnormal or zero f has no room and an infinite one leaves v - f NaN or
// infinite, so neither is vouched for; above the largest single the step
// is at its halfway point to the next power of two, as the room says.
inline bool NarrowsAlike(double v, float f, double doubt) {
  const uint32_t bits = std::bit_cast<uint32_t>(f);
  double room = static_cast<double>(std::bit_cast<float>(bits & 0x7f800000u)) * 0x1p-24;
  room *= (bits & 0x7fffffu) == 0 ? 0.5 : 1.0;
  // v - f is exact: the two are within a single's rounding of each other.
  return std::fabs(v - static_cast<double>(f)) + doubt < room;
}

}  // namespace corvan
