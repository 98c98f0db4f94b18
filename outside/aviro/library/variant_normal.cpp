#include "outside/aviro/library/aviro_variant.h"

bool AviroReadsPlainFiles() { return true; }
uint32_t AviroFinishCode() { return 1; }
