// Easing functions: progress t in [0, 1] to eased progress. Pure functions, one place.
#pragma once

namespace platform::easing {

using Function = double (*)(double t);

double linear(double t);
double in_out_expo(double t);
double out_expo(double t);
double in_expo(double t);

}  // namespace platform::easing
