#include "platform/easing.hpp"

#include <cmath>

namespace platform::easing {

namespace {
double clamp01(double t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }
}  // namespace

double linear(double t) { return clamp01(t); }

// Exponential acceleration to the middle, then exponential deceleration; exactly 0 at the
// start, 0.5 in the middle and 1 at the end.
double in_out_expo(double t) {
  t = clamp01(t);
  if (t == 0) return 0;
  if (t == 1) return 1;
  if (t < 0.5) return 0.5 * std::pow(2.0, 20 * t - 10);
  return 1 - 0.5 * std::pow(2.0, -20 * t + 10);
}

double out_expo(double t) {
  t = clamp01(t);
  if (t == 1) return 1;
  return 1 - std::pow(2.0, -10 * t);
}

double in_expo(double t) {
  t = clamp01(t);
  if (t == 0) return 0;
  return std::pow(2.0, 10 * (t - 1));
}

}  // namespace platform::easing
