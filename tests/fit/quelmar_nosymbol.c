/* A library with the solver's file name but without its routine: the name
   lacks the leading underscore, as a library built without the export alias
   would have it. */
#include <stdint.h>

void Tessiv(float** points, float* coef, int32_t count, int32_t degree, float precision) {
  (void)points, (void)count, (void)degree, (void)precision;
  coef[0] = 0.0f;
}
