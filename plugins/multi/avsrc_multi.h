// Constants of the avsrc_multi module, the reader of the recorders' .264
// (ASF), AVI and WAV files.
#pragma once

// The three characters ZIDERO_CheckWaterMark looks for in a frame's last four
// bytes.
inline constexpr char kMultiWaterMarkTag[] = "QEL";

// The optional crypto library of the AVI files, looked for in the program
// folder by this stem only.
inline constexpr char kCryptoLibraryStem[] = "kro-crypto";
