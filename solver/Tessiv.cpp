// The one routine the library exports, under the C name "_Tessiv" that the
// program looks up.  That name is reserved in C++, so the function has its
// own name here and takes the exported one from an asm label.
#include <cstdint>

#include "FitPolynomial.h"

extern "C" __attribute__((visibility("default"))) void QuelmarTessiv(
    float** points, float* coef, int32_t count, int32_t degree, float precision) __asm__("_Tessiv");

// Fits the least-squares polynomial of the given degree to the points and
// writes a0..a_degree into coef; see FitPolynomial for every edge case.
void QuelmarTessiv(float** points, float* coef, int32_t count, int32_t degree, float precision) {
  quelmar::FitPolynomial(points, coef, count, degree, precision);
}
