// Descriptor advance: the replies of every even-ply position a descriptor
// stands for become the next odd frontier. The even ply itself is rebuilt
// here, never stored.
#include "kernels/bodies/move_desc.h"
#include "kernels/bodies/ramp_emit.h"
#include "kernels/conveyor_kernels.h"

// Same job as in the side expansion: claim a slot per reply, write below cap.
using ConveyorEmitRampAtomic = TemplatedRampEmitFatAtomic;

// Hi: the positions after the descriptors' moves have white to move.
template <bool Hi>
__device__ void ConveyorAdvanceDescImpl(const RampBits* parents,
                                        const TemplatedMoveDesc* descriptors, unsigned int n,
                                        RampBits* out, unsigned int cap,
                                        unsigned long long* count) {
  EmitChildRowsAtomic<Hi>(
      n,
      [parents, descriptors](unsigned int j) { return DescribedPosition(parents, descriptors, j); },
      out, cap, count);
}

__global__ void ConveyorAdvanceDescLoKernel(const RampBits* parents,
                                            const TemplatedMoveDesc* descriptors, unsigned int n,
                                            RampBits* out, unsigned int cap,
                                            unsigned long long* count) {
  ConveyorAdvanceDescImpl<false>(parents, descriptors, n, out, cap, count);
}

__global__ void ConveyorAdvanceDescHiKernel(const RampBits* parents,
                                            const TemplatedMoveDesc* descriptors, unsigned int n,
                                            RampBits* out, unsigned int cap,
                                            unsigned long long* count) {
  ConveyorAdvanceDescImpl<true>(parents, descriptors, n, out, cap, count);
}
