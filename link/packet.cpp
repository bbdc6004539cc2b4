// The parameter packet: the sixteen parameter variables in wire order.
// opMode sits between the upper tolerance and the hardware mode, and the
// lower tolerance is the last word; that order is the sensor's.
#include "com232.h"
#include "globals.h"

namespace {

// Word i of the packet is the variable at index i.
unsigned short* const kPacketVars[kPNUM] = {
    &power, &rs232Mode, &vThd,   &anaMode,   &polarity, &eMode,     &eBeg,    &eEnd,
    &tVal,  &tTolUP,    &opMode, &eHardware, &slope,    &intersect, &average, &tTolLO,
};

} // namespace

void CopyVarsToPP() {
    for (int i = 0; i < kPNUM; ++i)
        pp[i] = *kPacketVars[i];
}

void CopyPPtoVars() {
    for (int i = 0; i < kPNUM; ++i)
        *kPacketVars[i] = pp[i];
}
