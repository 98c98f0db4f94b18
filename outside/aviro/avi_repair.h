// Finishing a recording that was never finished (or whose index is
// damaged): every complete frame is written into a new finished file
// ("qel2" with "idx1") under a hidden name in the same folder, which
// replaces the original only when complete. Any failure leaves the original
// byte for byte as it was.
#pragma once

// 0, or the error number (aviro.h) of the step that failed.
int AviRepairFile(const char* path);
