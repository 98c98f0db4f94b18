#include "outside/aviro/library/aviro_variant.h"

bool AviroReadsPlainFiles() { return false; }
uint32_t AviroFinishCode() { return 0; }
