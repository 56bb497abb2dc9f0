/* A stand-in for the solver library.  Instead of fitting, it writes into
   coef[0..degree] numbers made from its arguments, so that a test can tell
   which columns, count, degree and precision arrived:
     coef[0] = x[0] + 10 * y[count - 1]    (the columns, in order, and count)
     coef[1] = degree + precision          (the precision as a float)
     coef[k] = 100 * k + count, k >= 2     (exactly degree + 1 values)  */
#include <stdint.h>

void stub_tessiv(float** points, float* coef, int32_t count, int32_t degree,
                 float precision) __asm__("_Tessiv");

void stub_tessiv(float** points, float* coef, int32_t count, int32_t degree, float precision) {
  coef[0] = points[0][0] + 10.0f * points[1][count - 1];
  coef[1] = (float)degree + precision;
  for (int32_t k = 2; k <= degree; ++k) coef[k] = 100.0f * (float)k + (float)count;
}
