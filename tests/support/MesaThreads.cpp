// llvmpipe's worker threads, still winding down when a test process ends, crash LeakSanitizer's exit
// scan. The tests' pictures are small, so Mesa draws them on the calling thread (a value given from
// outside is kept).
#include <cstdlib>

namespace {
const bool kMesaOnOneThread = [] { return setenv("LP_NUM_THREADS", "0", 0) == 0; }();
}  // namespace
