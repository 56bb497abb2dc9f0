// The solver library as the fit commands reach it: load by bare name, look up
// one routine, unload.  The program loads a real shared library; a test may
// put a loader that cannot unload behind the same interface.
#pragma once

#include <cstdint>
#include <string>

namespace corvan {

inline constexpr char kSolverLibraryName[] = "QuelmarDll";
inline constexpr char kSolverRoutineName[] = "_Tessiv";

// The routine: point columns, coefficient array, point count, degree and
// precision (a float, passed as a float).  Fills coef[0..degree].
using TessivRoutine = void (*)(float** points, float* coef, int32_t count, int32_t degree,
                               float precision);

class SolverLoader {
 public:
  virtual ~SolverLoader() = default;
  // Loads the library by its bare name; false when it cannot be loaded.
  virtual bool Load(const std::string& bareName) = 0;
  // The routine's address, or nullptr when the library has no such symbol.
  virtual void* Resolve(const std::string& symbol) = 0;
  // Unloads the library; false when unloading fails.
  virtual bool Unload() = 0;
};

}  // namespace corvan
